// resources.h - the compiled form of a resource script.
//
// The resource compiler (tools/rc) turns a script into C++ tables of
// these structures and registers them at start-up; the dialog manager
// and LoadIcon / LoadCursor / LoadBitmap look them up by name, without regard
// to case. A name given as MAKEINTRESOURCE(n) is looked up as "#n".
#pragma once

#include "win16.h"

#include <cstdint>

namespace win16 {

struct ControlTemplate {
  const char *text; // "" for none
  int16_t id;
  const char *className; // "STATIC", "BUTTON", "EDIT", "LISTBOX", ...
  uint32_t style;
  int16_t x, y, cx, cy; // dialog units
};

struct DialogTemplate {
  const char *name;
  uint32_t style;
  int16_t x, y, cx, cy;  // dialog units
  const char *menu;      // "" for none
  const char *className; // "" for the standard dialog class
  const char *caption;
  int16_t pointSize;    // 0 when the template has no FONT
  const char *faceName; // "" when the template has no FONT
  int controlCount;
  const ControlTemplate *controls;
};

#define WIN16_RES_ICON 1
#define WIN16_RES_BITMAP 2
#define WIN16_RES_CURSOR 3

// Icons, cursors and bitmaps: pixel art of up to 16 colours (bitmaps may
// name their bit depth, 1, 4 or 8, for the DIB they stand for).
struct ImageResource {
  const char *name;
  int kind; // WIN16_RES_ICON, _BITMAP or _CURSOR
  int width, height;
  int bitCount;           // 4 for 16-colour art
  int colorCount;         // entries in colors
  const RGBQUAD *colors;  // the colour table
  const uint8_t *indices; // width*height, top row first; 0xFF transparent
  int hotX, hotY;         // cursors
};

struct ResourceTable {
  const DialogTemplate *dialogs;
  int dialogCount;
  const ImageResource *images;
  int imageCount;
};

// Called by the generated code from a static initializer.
void RegisterResources(const ResourceTable *table);
const DialogTemplate *FindDialogTemplate(LPCSTR name);
const ImageResource *FindImageResource(LPCSTR name, int kind);

// The window system's own resources (win16rc --system): kept apart from
// the program's, so that a program's names never hide them or meet them.
void RegisterSystemResources(const ResourceTable *table);
const ImageResource *FindSystemImageResource(LPCSTR name, int kind);

// The 0x00RRGGBB colour of a colour-table index of an image resource.
uint32_t ResourceColor(const ImageResource &res, uint8_t index);

// A CURSOR resource of the program as a shared cursor handle (for
// LoadCursor with a non-zero instance), or 0 when there is none.
HCURSOR LoadCursorResource(LPCSTR name);

} // namespace win16
