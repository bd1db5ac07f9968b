// folders.h - what the list box offers the file dialogs: a private style
// that draws each item as a folder of a tree.
#pragma once

// Each item's data is a folder's place in the tree (depth and open or
// closed), drawn as a folder glyph indented by depth. The file dialogs
// use it for their folder list.
#define LBS_FOLDERTREE 0x8000L
#define FOLDER_DEPTH(data) ((int)((data)&0xFF))
#define FOLDER_OPEN 0x100L
