// surface.h - how USER hands the GDI something to draw on.
//
// A surface is a block of 0x00RRGGBB pixels owned by the display code (a
// top-level window's backing store, or a memory bitmap). A window DC
// draws on its top-level window's surface, offset and clipped by USER.
#pragma once

#include "gdi/region.h"
#include "win16.h"

#include <cstdint>

namespace win16 {

struct Surface {
  uint32_t *pixels = nullptr;
  int width        = 0;
  int height       = 0;
  int pitch        = 0; // pixels per row
};

struct DCTarget {
  Surface *surface = nullptr;
  int originX = 0, originY = 0; // surface position of logical (0,0)
  int screenX = 0, screenY = 0; // screen position of logical (0,0)
  Region clip;                  // surface coordinates
  HWND hwnd = 0;                // 0 for memory DCs
};

// GDI: a DC drawing on the target, with default state (BLACK_PEN,
// WHITE_BRUSH, SYSTEM_FONT, DEFAULT_PALETTE, white background, black
// text, OPAQUE, brush origin 0,0, BLACKONWHITE).
HDC CreateTargetDC(const DCTarget &target);
// GDI: frees a DC made by CreateTargetDC (its selections are dropped).
void DestroyTargetDC(HDC hdc);
// GDI: the target a DC draws on (USER moves it when a window moves).
DCTarget *GetDCTarget(HDC hdc);

// GDI: true colour (false) or the 256-colour palette device (true).
void SetPaletteDevice(bool palette256);
bool IsPaletteDevice();

} // namespace win16
