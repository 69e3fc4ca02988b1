// Owners of SDL's renderer, texture and surface objects: a set-up that fails half-way
// returns and the owners free what it had made, in the reverse order of making.
#pragma once

#include <SDL.h>
#include <memory>

struct SdlFree {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

using SdlRendererOwner = std::unique_ptr<SDL_Renderer, SdlFree>;
using SdlTextureOwner = std::unique_ptr<SDL_Texture, SdlFree>;
using SdlSurfaceOwner = std::unique_ptr<SDL_Surface, SdlFree>;
