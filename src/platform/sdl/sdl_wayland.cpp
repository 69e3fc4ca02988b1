// The picture's sub-surfaces on Wayland (sdl_wayland.h). Without a GPU, SDL's Wayland backend
// has no window surface of its own: it draws one through a renderer, which there is Mesa's
// software GL redrawing the whole window at every frame, at a cost that grows with the screen.
// Here the window's image goes to the compositor in shared-memory buffers instead, and each
// update names only the rectangles that changed, so both sides copy what changed and no more.
//
// The buffers are attached to sub-surfaces of our own, not to SDL's surface: SDL asks for a
// frame callback on its surface for as long as the window lives and marks the whole surface
// damaged whenever one arrives, so every update attached there would be repainted whole. SDL's
// surface gets a black buffer of the window's size (after each show or resize) so the window is
// mapped and takes the pointer; the opaque sub-surfaces over all of it hide it, and the damage
// SDL gives it is hidden with it. (SDL 2.26 still makes every Wayland window an EGL one, so Mesa
// and LLVM are loaded and hold their memory; nothing is ever drawn through them.)
//
// The window is divided into tiles of at most 320x320 pixels, each a sub-surface: Weston repaints
// the bounding box of all the damage of a sub-surface, and in play the changes lie at the four
// corners of the picture (the walls' lights, the paddle, the ball, the score), whose bounding
// box is the whole window. The tiles are synchronised with SDL's surface, which is committed
// after them, so a frame's tiles are shown together.
//
// A buffer the compositor still holds is never written. Each buffer remembers what changed since
// it was last sent and takes it from the window image before it goes again; a third buffer is
// made when both are held, and changes wait when all three are. What changed is kept as cells of
// 16x16 pixels: a frame's many small rectangles (a colour turning all over the picture changes
// hundreds of tiles of the picture) become a few runs of cells to copy.
#include "platform/sdl/sdl_wayland.h"

#include "platform/sdl/sdl_backend.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_WAYLAND)
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#endif

#if defined(SDL_VIDEO_DRIVER_WAYLAND)

namespace {

constexpr int MOST_BUFFERS = 3;
constexpr int LARGEST_TILE = 320;
constexpr int CELL = 16;
constexpr std::size_t MOST_DAMAGE_RECTS = 256;
// How long a presentation waits for the compositor to let go of a buffer.
constexpr std::uint64_t WAIT_FOR_RELEASE_US = 17000;
// No window is this large; a larger size is a mistake, not a buffer to make.
constexpr int LARGEST_SIDE = 16384;

// Which cells of a tile changed; every one when `all`.
struct Cells {
    int w = 0; // in cells
    int h = 0;
    std::vector<std::uint8_t> marked;
    bool all = true;
    bool any = true;
};

struct Buffer {
    wl_buffer* handle = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t bytes = 0;
    int stride = 0;
    bool busy = false;      // attached, and not yet released by the compositor
    std::uint64_t sent = 0; // when it was last sent, in the tile's commits
    Cells stale;            // changed in the image since this buffer was last sent
};

struct Tile {
    SDL_Rect area{}; // in the window image
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers;
    std::uint64_t commits = 0;
    Cells unsent;
    // The changed rectangles themselves (in the tile), for the damage the compositor repaints;
    // past MOST_DAMAGE_RECTS, or after everything changed, the cells' runs are named instead.
    std::vector<SDL_Rect> unsentRects;
    bool unsentRectsOverflow = true;
};

SDL_Window* shownWindow = nullptr;
wl_display* display = nullptr;
wl_event_queue* queue = nullptr; // our objects' events, dispatched only by us
wl_registry* registry = nullptr;
wl_compositor* compositor = nullptr;
std::uint32_t compositorVersion = 0;
wl_subcompositor* subcompositor = nullptr;
wl_shm* shm = nullptr;
wl_surface* windowSurface = nullptr; // SDL's

// SDL's surface's black buffer.
wl_buffer* backing = nullptr;
bool backingToAttach = true;

int imageW = 0;
int imageH = 0;
std::vector<std::unique_ptr<Tile>> tiles;
bool anyUnsent = true;
std::uint64_t unsentSinceUs = 0; // when the oldest change not yet sent was noted

bool counting = false;
std::vector<wl_callback*> shownCallbacks; // asked for and not yet answered
long shownRepaints = 0;
bool anyShown = false;
std::uint32_t lastShownMs = 0;

void onGlobal(void*, wl_registry* from, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && compositor == nullptr) {
        // Version 4 has damage in the buffer's own pixels.
        compositorVersion = std::min<std::uint32_t>(version, 4);
        compositor = static_cast<wl_compositor*>(
            wl_registry_bind(from, name, &wl_compositor_interface, compositorVersion));
    } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0 &&
               subcompositor == nullptr) {
        subcompositor = static_cast<wl_subcompositor*>(
            wl_registry_bind(from, name, &wl_subcompositor_interface, 1));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && shm == nullptr) {
        shm = static_cast<wl_shm*>(wl_registry_bind(from, name, &wl_shm_interface, 1));
    }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

void onRelease(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}

const wl_buffer_listener releaseListener{onRelease};

// Updates shown by one repaint carry the same time: they count once. The game sends one update a
// frame, so two of them counted once are a frame the compositor did not show.
void onShown(void*, wl_callback* callback, std::uint32_t ms) {
    if (!anyShown || ms != lastShownMs) {
        ++shownRepaints;
    }
    anyShown = true;
    lastShownMs = ms;
    std::erase(shownCallbacks, callback);
    wl_callback_destroy(callback);
}

const wl_callback_listener shownListener{onShown};

// A buffer of w x h XRGB pixels in a shared-memory file; mapped into `pixels` unless null is
// asked for (the black backing is all zeros as made, and is never written).
wl_buffer* makeShmBuffer(int w, int h, std::uint8_t** pixels, std::size_t& bytes) {
    bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    const int fd = memfd_create("pelloid-window", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    wl_buffer* made = nullptr;
    void* mapped = nullptr;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        if (pixels != nullptr) {
            mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        if (pixels == nullptr || mapped != MAP_FAILED) {
            wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
            made = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
            wl_shm_pool_destroy(pool);
        }
    }
    close(fd);
    if (pixels != nullptr) {
        *pixels = made != nullptr ? static_cast<std::uint8_t*>(mapped) : nullptr;
        if (made == nullptr && mapped != nullptr && mapped != MAP_FAILED) {
            munmap(mapped, bytes);
        }
    }
    return made;
}

void freeBuffer(Buffer& b) {
    if (b.handle != nullptr) {
        wl_buffer_destroy(b.handle);
    }
    if (b.pixels != nullptr) {
        munmap(b.pixels, b.bytes);
    }
    b = Buffer{};
}

// The sub-surface goes first, then its buffers: a buffer may be destroyed once no surface
// shows it.
void freeTile(Tile& tile) {
    if (tile.subsurface != nullptr) {
        wl_subsurface_destroy(tile.subsurface);
    }
    if (tile.surface != nullptr) {
        wl_surface_destroy(tile.surface);
    }
    for (auto& b : tile.buffers) {
        freeBuffer(*b);
    }
    tile = Tile{};
}

void markAll(Cells& cells) {
    cells.all = true;
    cells.any = true;
}

void clear(Cells& cells, const Tile& tile) {
    cells.w = (tile.area.w + CELL - 1) / CELL;
    cells.h = (tile.area.h + CELL - 1) / CELL;
    cells.marked.assign(static_cast<std::size_t>(cells.w) * static_cast<std::size_t>(cells.h), 0);
    cells.all = false;
    cells.any = false;
}

// `r` lies inside the tile, in its own pixels.
void mark(Cells& cells, const SDL_Rect& r) {
    if (cells.all) {
        return;
    }
    for (int cy = r.y / CELL; cy <= (r.y + r.h - 1) / CELL; ++cy) {
        std::uint8_t* row = cells.marked.data() + static_cast<std::size_t>(cy) * cells.w;
        std::memset(row + r.x / CELL, 1,
                    static_cast<std::size_t>((r.x + r.w - 1) / CELL - r.x / CELL + 1));
    }
    cells.any = true;
}

void add(Cells& to, const Cells& from) {
    if (to.all || !from.any) {
        return;
    }
    if (from.all) {
        markAll(to);
        return;
    }
    for (std::size_t i = 0; i < to.marked.size(); ++i) {
        to.marked[i] |= from.marked[i];
    }
    to.any = true;
}

// Each run of cells marked in `a` or `b` along a row of cells, as a rectangle of the tile.
template <typename Use> void forEachRun(const Tile& tile, const Cells& a, const Cells& b, Use use) {
    if (a.all || b.all) {
        use(SDL_Rect{0, 0, tile.area.w, tile.area.h});
        return;
    }
    const int columns = a.w;
    for (int cy = 0; cy < a.h; ++cy) {
        const std::size_t row = static_cast<std::size_t>(cy) * columns;
        for (int cx = 0; cx < columns;) {
            if ((a.marked[row + cx] | b.marked[row + cx]) == 0) {
                ++cx;
                continue;
            }
            const int first = cx;
            while (cx < columns && (a.marked[row + cx] | b.marked[row + cx]) != 0) {
                ++cx;
            }
            const int right = std::min(cx * CELL, tile.area.w);
            const int bottom = std::min((cy + 1) * CELL, tile.area.h);
            use(SDL_Rect{first * CELL, cy * CELL, right - first * CELL, bottom - cy * CELL});
        }
    }
}

// The part of `r` (in the window image) that lies in the tile, in the tile's own pixels; empty
// when none does.
SDL_Rect inTile(const Tile& tile, const SDL_Rect& r) {
    const int left = std::max(r.x, tile.area.x);
    const int top = std::max(r.y, tile.area.y);
    const int right = std::min(r.x + r.w, tile.area.x + tile.area.w);
    const int bottom = std::min(r.y + r.h, tile.area.y + tile.area.h);
    return right > left && bottom > top
               ? SDL_Rect{left - tile.area.x, top - tile.area.y, right - left, bottom - top}
               : SDL_Rect{0, 0, 0, 0};
}

// A new window size: a new grid of tiles (each placed when SDL's surface is next committed)
// and a new black backing for SDL's surface.
void resize(int w, int h) {
    for (auto& tile : tiles) {
        freeTile(*tile);
    }
    tiles.clear();
    if (backing != nullptr) {
        wl_buffer_destroy(backing);
    }
    std::size_t bytes = 0;
    backing = makeShmBuffer(w, h, nullptr, bytes);
    backingToAttach = true;
    imageW = w;
    imageH = h;
    const int across = (w + LARGEST_TILE - 1) / LARGEST_TILE;
    const int down = (h + LARGEST_TILE - 1) / LARGEST_TILE;
    wl_region* none = wl_compositor_create_region(compositor);
    for (int ty = 0; ty < down; ++ty) {
        for (int tx = 0; tx < across; ++tx) {
            auto tile = std::make_unique<Tile>();
            const int left = tx * w / across;
            const int top = ty * h / down;
            tile->area =
                SDL_Rect{left, top, (tx + 1) * w / across - left, (ty + 1) * h / down - top};
            tile->surface = wl_compositor_create_surface(compositor);
            tile->subsurface =
                wl_subcompositor_get_subsurface(subcompositor, tile->surface, windowSurface);
            wl_subsurface_set_position(tile->subsurface, left, top);
            wl_surface_set_input_region(tile->surface, none);
            wl_region* opaque = wl_compositor_create_region(compositor);
            wl_region_add(opaque, 0, 0, tile->area.w, tile->area.h);
            wl_surface_set_opaque_region(tile->surface, opaque);
            wl_region_destroy(opaque);
            tiles.push_back(std::move(tile));
        }
    }
    wl_region_destroy(none);
}

// Of the tile's buffers the compositor has let go of, the one sent last: it has the least to
// catch up.
Buffer* releasedBuffer(Tile& tile) {
    Buffer* best = nullptr;
    for (auto& b : tile.buffers) {
        if (!b->busy && (best == nullptr || b->sent > best->sent)) {
            best = b.get();
        }
    }
    return best;
}

// The compositor's releases reach us when SDL's event pump reads the connection, which the game
// does once a frame. They are read here when a tile finds no free buffer, waiting at most
// `waitMs` for one to arrive.
void readReleases(int waitMs) {
    if (wl_display_prepare_read_queue(display, queue) != 0) {
        wl_display_dispatch_queue_pending(display, queue);
        return;
    }
    wl_display_flush(display);
    pollfd ready{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&ready, 1, waitMs) > 0) {
        wl_display_read_events(display);
    } else {
        wl_display_cancel_read(display);
    }
    wl_display_dispatch_queue_pending(display, queue);
}

// A buffer the compositor has let go of; a new one while the tile has fewer than three; when
// the compositor holds all three it is behind, and the game waits for it a little (at most a
// frame for all the tiles of an update, until `untilUs`) rather than let changes pile up.
Buffer* freeBufferToFill(Tile& tile, std::uint64_t untilUs) {
    if (Buffer* b = releasedBuffer(tile)) {
        return b;
    }
    readReleases(0);
    if (Buffer* b = releasedBuffer(tile)) {
        return b;
    }
    if (static_cast<int>(tile.buffers.size()) >= MOST_BUFFERS) {
        for (std::uint64_t now = sdlMonotonicUs(); now < untilUs; now = sdlMonotonicUs()) {
            readReleases(static_cast<int>((untilUs - now + 999) / 1000));
            if (Buffer* b = releasedBuffer(tile)) {
                return b;
            }
        }
        return nullptr;
    }
    auto b = std::make_unique<Buffer>();
    b->handle = makeShmBuffer(tile.area.w, tile.area.h, &b->pixels, b->bytes);
    if (b->handle == nullptr) {
        return nullptr;
    }
    b->stride = tile.area.w * 4;
    wl_buffer_add_listener(b->handle, &releaseListener, b.get());
    tile.buffers.push_back(std::move(b));
    return tile.buffers.back().get();
}

// Copies the rectangle `r` of the tile from the window image.
void copyRect(const Tile& tile, Buffer& to, const SDL_Surface* image, const SDL_Rect& r) {
    const auto* from = static_cast<const std::uint8_t*>(image->pixels) +
                       static_cast<std::size_t>(tile.area.y + r.y) * image->pitch +
                       static_cast<std::size_t>(tile.area.x + r.x) * 4;
    std::uint8_t* into =
        to.pixels + static_cast<std::size_t>(r.y) * to.stride + static_cast<std::size_t>(r.x) * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(r.w) * 4;
    for (int y = 0; y < r.h; ++y) {
        std::memcpy(into + static_cast<std::size_t>(y) * to.stride,
                    from + static_cast<std::size_t>(y) * image->pitch, rowBytes);
    }
}

// The buffer takes every change of the tile since it was last sent, and the new ones; the
// tile's other buffers note the new ones.
void bringUpToDate(Tile& tile, Buffer& b, const SDL_Surface* image) {
    forEachRun(tile, b.stale, tile.unsent, [&](const SDL_Rect& r) { copyRect(tile, b, image, r); });
    clear(b.stale, tile);
    for (auto& other : tile.buffers) {
        if (other.get() != &b) {
            add(other->stale, tile.unsent);
        }
    }
}

void damage(wl_surface* surface, const SDL_Rect& r) {
    if (compositorVersion >= 4) {
        wl_surface_damage_buffer(surface, r.x, r.y, r.w, r.h);
    } else {
        wl_surface_damage(surface, r.x, r.y, r.w, r.h);
    }
}

// The tile's changes go in a buffer of its own; false when none was free.
bool sendTile(Tile& tile, const SDL_Surface* image, std::uint64_t untilUs, bool countShown) {
    Buffer* b = freeBufferToFill(tile, untilUs);
    if (b == nullptr) {
        return false;
    }
    bringUpToDate(tile, *b, image);
    wl_surface_attach(tile.surface, b->handle, 0, 0);
    if (tile.unsentRectsOverflow || tile.unsent.all) {
        forEachRun(tile, tile.unsent, tile.unsent,
                   [&](const SDL_Rect& r) { damage(tile.surface, r); });
    } else {
        for (const SDL_Rect& r : tile.unsentRects) {
            damage(tile.surface, r);
        }
    }
    if (countShown) {
        shownCallbacks.push_back(wl_surface_frame(tile.surface));
        wl_callback_add_listener(shownCallbacks.back(), &shownListener, nullptr);
    }
    wl_surface_commit(tile.surface);
    b->busy = true;
    b->sent = ++tile.commits;
    clear(tile.unsent, tile);
    tile.unsentRects.clear();
    tile.unsentRectsOverflow = false;
    return true;
}

void noteChanges(const SDL_Rect* rects, int count, bool all) {
    if (all) {
        backingToAttach = true;
    }
    for (auto& tile : tiles) {
        if (all) {
            markAll(tile->unsent);
        }
        for (int i = 0; i < count; ++i) {
            const SDL_Rect r = inTile(*tile, rects[i]);
            if (r.w > 0) {
                mark(tile->unsent, r);
                tile->unsentRects.push_back(r);
            }
        }
        if (tile->unsent.all || tile->unsentRects.size() > MOST_DAMAGE_RECTS) {
            tile->unsentRectsOverflow = true;
        }
        if (tile->unsentRectsOverflow) {
            tile->unsentRects.clear();
        }
        anyUnsent = anyUnsent || tile->unsent.any;
    }
}

bool usable(const SDL_Surface* image) {
    return windowSurface != nullptr && image != nullptr && image->format->BytesPerPixel == 4 &&
           image->w > 0 && image->h > 0 && image->w <= LARGEST_SIDE && image->h <= LARGEST_SIDE;
}

// Nothing of ours may outlive the queue its events would go to.
void closeEverything() {
    for (wl_callback* callback : shownCallbacks) {
        wl_callback_destroy(callback);
    }
    shownCallbacks.clear();
    for (auto& tile : tiles) {
        freeTile(*tile);
    }
    tiles.clear();
    if (backing != nullptr) {
        wl_buffer_destroy(backing);
        backing = nullptr;
    }
    if (shm != nullptr) {
        wl_shm_destroy(shm);
        shm = nullptr;
    }
    if (subcompositor != nullptr) {
        wl_subcompositor_destroy(subcompositor);
        subcompositor = nullptr;
    }
    if (compositor != nullptr) {
        wl_compositor_destroy(compositor);
        compositor = nullptr;
    }
    if (registry != nullptr) {
        wl_registry_destroy(registry);
        registry = nullptr;
    }
    if (display != nullptr) {
        wl_display_flush(display);
    }
    if (queue != nullptr) {
        wl_event_queue_destroy(queue);
        queue = nullptr;
    }
    display = nullptr;
    windowSurface = nullptr;
    shownWindow = nullptr;
    imageW = 0;
    imageH = 0;
    anyUnsent = true;
    backingToAttach = true;
}

} // namespace

bool waylandImageOpen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || windowSurface != nullptr ||
        SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND ||
        info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
        return false;
    }
    shownWindow = window;
    display = info.info.wl.display;
    windowSurface = info.info.wl.surface;
    // Our globals are asked for on a queue of our own, so that the round trip dispatches none
    // of SDL's events and SDL's event pump none of ours.
    queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    if (queue == nullptr || wrapped == nullptr) {
        if (wrapped != nullptr) {
            wl_proxy_wrapper_destroy(wrapped);
        }
        closeEverything();
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    if (wl_display_roundtrip_queue(display, queue) < 0 || compositor == nullptr ||
        subcompositor == nullptr || shm == nullptr) {
        closeEverything();
        return false;
    }
    counting = std::getenv("PELLOID_TRACE_FRAMES") != nullptr;
    anyUnsent = true;
    backingToAttach = true;
    return true;
}

void waylandImageClose() {
    closeEverything();
}

void waylandImageNote(const SDL_Surface* image, const SDL_Rect* rects, int count, bool all) {
    if (!usable(image)) {
        return;
    }
    if (image->w != imageW || image->h != imageH) {
        resize(image->w, image->h);
        all = true;
    }
    if (!anyUnsent) {
        unsentSinceUs = sdlMonotonicUs();
    }
    noteChanges(rects, count, all);
}

bool waylandImageSend(const SDL_Surface* image) {
    // A hidden window has no role for a buffer to go with: SDL takes every buffer away when it
    // hides the window, and the changes wait until it is shown.
    if (!usable(image) || !anyUnsent || image->w != imageW || image->h != imageH ||
        backing == nullptr || (SDL_GetWindowFlags(shownWindow) & SDL_WINDOW_HIDDEN) != 0) {
        return false;
    }
    wl_display_dispatch_queue_pending(display, queue);
    const std::uint64_t untilUs = sdlMonotonicUs() + WAIT_FOR_RELEASE_US;
    bool sent = false;
    anyUnsent = false;
    for (auto& tile : tiles) {
        if (tile->unsent.any) {
            sent = sendTile(*tile, image, untilUs, counting && !sent) || sent;
            anyUnsent = anyUnsent || tile->unsent.any;
        }
    }
    if (!sent) {
        return false;
    }
    // The tiles' updates wait for this commit and are shown together.
    if (backingToAttach) {
        wl_surface_attach(windowSurface, backing, 0, 0);
        wl_surface_damage(windowSurface, 0, 0, imageW, imageH);
        backingToAttach = false;
    }
    wl_surface_commit(windowSurface);
    wl_display_flush(display);
    return true;
}

std::uint64_t waylandImageWaitingUs() {
    return windowSurface != nullptr && anyUnsent ? sdlMonotonicUs() - unsentSinceUs : 0;
}

long waylandFramesShown() {
    return counting ? shownRepaints : -1;
}

#else

bool waylandImageOpen(SDL_Window*) {
    return false;
}

void waylandImageClose() {}

void waylandImageNote(const SDL_Surface*, const SDL_Rect*, int, bool) {}

bool waylandImageSend(const SDL_Surface*) {
    return false;
}

std::uint64_t waylandImageWaitingUs() {
    return 0;
}

long waylandFramesShown() {
    return -1;
}

#endif
