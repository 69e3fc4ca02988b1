// The picture's sub-surface on Wayland (sdl_wayland.h). Without a GPU, SDL's Wayland backend
// has no window surface of its own: it draws one through a renderer, which there is Mesa's
// software GL redrawing the whole window at every frame, at a cost that grows with the screen.
// Here the window's image goes to the compositor in shared-memory buffers instead, and each
// update names only the rectangles that changed, so both sides copy what changed and no more.
//
// The buffers are attached to a sub-surface of our own, not to SDL's surface: SDL asks for a
// frame callback on its surface for as long as the window lives and marks the whole surface
// damaged whenever one arrives, so every update attached there would be repainted whole. SDL's
// surface gets a black buffer of the window's size once (after each show or resize) so the
// window is mapped and takes the pointer; the opaque sub-surface hides it and the compositor
// never reads it. (SDL 2.26 still makes every Wayland window an EGL one, so Mesa and LLVM are
// loaded and hold their memory; nothing is ever drawn through them.)
//
// A buffer the compositor still holds is never written. Each buffer remembers what changed since
// it was last sent and takes it from the window image before it goes again; a third buffer is
// made when both are held, and changes wait when all three are. What changed is kept as cells of
// 16x16 pixels: a frame's many small rectangles (a colour turning all over the picture changes
// hundreds of tiles) become a few runs of cells to copy and to name as damage.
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
constexpr int CELL = 16;
// How long a presentation waits for the compositor to let go of a buffer.
constexpr std::uint64_t WAIT_FOR_RELEASE_MS = 17;
// No window is this large; a larger size is a mistake, not a buffer to make.
constexpr int LARGEST_SIDE = 16384;

// Which cells of the window image changed; every one when `all`.
struct Cells {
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
    std::uint64_t sent = 0; // when it was last sent, in commits
    Cells stale;            // changed in the image since this buffer was last sent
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
wl_surface* pictureSurface = nullptr;
wl_subsurface* subsurface = nullptr;

// SDL's surface's black buffer, and the one it replaced (destroyed once the new one is in).
wl_buffer* backing = nullptr;
wl_buffer* oldBacking = nullptr;
bool backingToAttach = true;

int bufferW = 0;
int bufferH = 0;
std::uint64_t commits = 0;
int cellsX = 0;
int cellsY = 0;
std::vector<std::unique_ptr<Buffer>> buffers;
std::vector<std::unique_ptr<Buffer>> retired; // of an older size, still held by the compositor

Cells unsent;
std::uint64_t unsentSinceUs = 0; // when the oldest change not yet sent was noted

bool counting = false;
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

void sweepRetired() {
    for (auto& b : retired) {
        if (!b->busy) {
            freeBuffer(*b);
        }
    }
    std::erase_if(retired, [](const auto& b) { return b->handle == nullptr; });
}

// A new window size: new buffers (the held ones go when the compositor lets them go), a new
// black backing for SDL's surface, the sub-surface opaque over all of it.
void resize(int w, int h) {
    for (auto& b : buffers) {
        if (b->busy) {
            retired.push_back(std::move(b));
        } else {
            freeBuffer(*b);
        }
    }
    buffers.clear();
    bufferW = w;
    bufferH = h;
    cellsX = (w + CELL - 1) / CELL;
    cellsY = (h + CELL - 1) / CELL;
    std::size_t bytes = 0;
    if (oldBacking != nullptr) {
        wl_buffer_destroy(oldBacking);
    }
    oldBacking = backing;
    backing = makeShmBuffer(w, h, nullptr, bytes);
    backingToAttach = true;
    wl_region* opaque = wl_compositor_create_region(compositor);
    wl_region_add(opaque, 0, 0, w, h);
    wl_surface_set_opaque_region(pictureSurface, opaque);
    wl_region_destroy(opaque);
}

// Of the buffers the compositor has let go of, the one sent last: it has the least to catch up.
Buffer* releasedBuffer() {
    Buffer* best = nullptr;
    for (auto& b : buffers) {
        if (!b->busy && (best == nullptr || b->sent > best->sent)) {
            best = b.get();
        }
    }
    return best;
}

// The compositor's releases reach us when SDL's event pump reads the connection, which the game
// does once a frame; a frame that presents twice may find them still unread. They are read here
// then, waiting at most `waitMs` for one to arrive.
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

// A buffer the compositor has let go of; a new one while there are fewer than three; when the
// compositor holds all three it is behind, and the game waits for it a little (at most a
// frame) rather than let changes pile up.
Buffer* freeBufferToFill() {
    if (Buffer* b = releasedBuffer()) {
        return b;
    }
    readReleases(0);
    if (Buffer* b = releasedBuffer()) {
        return b;
    }
    if (static_cast<int>(buffers.size()) >= MOST_BUFFERS) {
        const std::uint64_t until = SDL_GetTicks64() + WAIT_FOR_RELEASE_MS;
        for (std::uint64_t now = SDL_GetTicks64(); now < until; now = SDL_GetTicks64()) {
            readReleases(static_cast<int>(until - now));
            if (Buffer* b = releasedBuffer()) {
                return b;
            }
        }
        return nullptr;
    }
    auto b = std::make_unique<Buffer>();
    b->handle = makeShmBuffer(bufferW, bufferH, &b->pixels, b->bytes);
    if (b->handle == nullptr) {
        return nullptr;
    }
    b->stride = bufferW * 4;
    wl_buffer_add_listener(b->handle, &releaseListener, b.get());
    buffers.push_back(std::move(b));
    return buffers.back().get();
}

// The rectangle cut to the window image, empty when it lies outside.
SDL_Rect clipped(const SDL_Rect& r) {
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + r.w, bufferW);
    const int bottom = std::min(r.y + r.h, bufferH);
    return right > left && bottom > top ? SDL_Rect{left, top, right - left, bottom - top}
                                        : SDL_Rect{0, 0, 0, 0};
}

void copyRect(Buffer& to, const SDL_Surface* image, const SDL_Rect& r) {
    const auto* from = static_cast<const std::uint8_t*>(image->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(r.w) * 4;
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::memcpy(
            to.pixels + static_cast<std::size_t>(y) * to.stride + static_cast<std::size_t>(r.x) * 4,
            from + static_cast<std::size_t>(y) * image->pitch + static_cast<std::size_t>(r.x) * 4,
            rowBytes);
    }
}

void markAll(Cells& cells) {
    cells.all = true;
    cells.any = true;
}

void clear(Cells& cells) {
    cells.marked.assign(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsY), 0);
    cells.all = false;
    cells.any = false;
}

void mark(Cells& cells, const SDL_Rect& r) {
    if (cells.all) {
        return;
    }
    for (int cy = r.y / CELL; cy <= (r.y + r.h - 1) / CELL; ++cy) {
        std::uint8_t* row = cells.marked.data() + static_cast<std::size_t>(cy) * cellsX;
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

// Each run of cells marked in `a` or `b` along a row of cells, as a rectangle of the image.
template <typename Use> void forEachRun(const Cells& a, const Cells& b, Use use) {
    if (a.all || b.all) {
        use(SDL_Rect{0, 0, bufferW, bufferH});
        return;
    }
    for (int cy = 0; cy < cellsY; ++cy) {
        const std::size_t row = static_cast<std::size_t>(cy) * cellsX;
        for (int cx = 0; cx < cellsX;) {
            if ((a.marked[row + cx] | b.marked[row + cx]) == 0) {
                ++cx;
                continue;
            }
            const int first = cx;
            while (cx < cellsX && (a.marked[row + cx] | b.marked[row + cx]) != 0) {
                ++cx;
            }
            use(clipped(SDL_Rect{first * CELL, cy * CELL, (cx - first) * CELL, CELL}));
        }
    }
}

// The buffer takes every change of the image since it was last sent, and the new ones; the
// other buffers note the new ones.
void bringUpToDate(Buffer& b, const SDL_Surface* image) {
    forEachRun(b.stale, unsent, [&](const SDL_Rect& r) { copyRect(b, image, r); });
    clear(b.stale);
    for (auto& other : buffers) {
        if (other.get() != &b) {
            add(other->stale, unsent);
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

// SDL's surface shows the black backing again: after a show (SDL took every buffer away) or a
// new size. Its commit also puts the sub-surface in place the first time.
void attachBacking() {
    wl_surface_attach(windowSurface, backing, 0, 0);
    wl_surface_damage(windowSurface, 0, 0, bufferW, bufferH);
    wl_surface_commit(windowSurface);
    if (oldBacking != nullptr) {
        wl_buffer_destroy(oldBacking);
        oldBacking = nullptr;
    }
    backingToAttach = false;
}

void noteChanges(const SDL_Rect* rects, int count, bool all) {
    if (all) {
        markAll(unsent);
        backingToAttach = true;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect r = clipped(rects[i]);
        if (r.w > 0) {
            mark(unsent, r);
        }
    }
}

bool usable(const SDL_Surface* image) {
    return pictureSurface != nullptr && image != nullptr && image->format->BytesPerPixel == 4 &&
           image->w > 0 && image->h > 0 && image->w <= LARGEST_SIDE && image->h <= LARGEST_SIDE;
}

void closeEverything() {
    for (auto& b : buffers) {
        freeBuffer(*b);
    }
    buffers.clear();
    for (auto& b : retired) {
        freeBuffer(*b);
    }
    retired.clear();
    for (wl_buffer** b : {&backing, &oldBacking}) {
        if (*b != nullptr) {
            wl_buffer_destroy(*b);
            *b = nullptr;
        }
    }
    if (subsurface != nullptr) {
        wl_subsurface_destroy(subsurface);
        subsurface = nullptr;
    }
    if (pictureSurface != nullptr) {
        wl_surface_destroy(pictureSurface);
        pictureSurface = nullptr;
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
    bufferW = 0;
    bufferH = 0;
    markAll(unsent);
    backingToAttach = true;
}

} // namespace

bool waylandImageOpen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || pictureSurface != nullptr ||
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
    pictureSurface = wl_compositor_create_surface(compositor);
    subsurface = wl_subcompositor_get_subsurface(subcompositor, pictureSurface, windowSurface);
    // Our updates show as they come, not when SDL next commits its own surface.
    wl_subsurface_set_desync(subsurface);
    wl_region* none = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(pictureSurface, none);
    wl_region_destroy(none);
    counting = std::getenv("PELLOID_TRACE_FRAMES") != nullptr;
    markAll(unsent);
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
    if (image->w != bufferW || image->h != bufferH) {
        resize(image->w, image->h);
        all = true;
    }
    if (!unsent.any) {
        unsentSinceUs = sdlMonotonicUs();
    }
    noteChanges(rects, count, all);
}

bool waylandImageSend(const SDL_Surface* image) {
    // A hidden window has no role for a buffer to go with: SDL takes every buffer away when it
    // hides the window, and the changes wait until it is shown.
    if (!usable(image) || !unsent.any || image->w != bufferW || image->h != bufferH ||
        backing == nullptr || (SDL_GetWindowFlags(shownWindow) & SDL_WINDOW_HIDDEN) != 0) {
        return false;
    }
    wl_display_dispatch_queue_pending(display, queue);
    sweepRetired();
    Buffer* b = freeBufferToFill();
    if (b == nullptr) {
        return false;
    }
    bringUpToDate(*b, image);
    wl_surface_attach(pictureSurface, b->handle, 0, 0);
    forEachRun(unsent, unsent, [](const SDL_Rect& r) { damage(pictureSurface, r); });
    if (counting) {
        wl_callback_add_listener(wl_surface_frame(pictureSurface), &shownListener, nullptr);
    }
    wl_surface_commit(pictureSurface);
    b->busy = true;
    b->sent = ++commits;
    clear(unsent);
    if (backingToAttach) {
        attachBacking();
    }
    wl_display_flush(display);
    return true;
}

std::uint64_t waylandImageWaitingUs() {
    return pictureSurface != nullptr && unsent.any ? sdlMonotonicUs() - unsentSinceUs : 0;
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
