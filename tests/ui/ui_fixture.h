// ui_fixture.h - runs the real Vestrola WinMain on the headless screen and
// drives it from the platform's idle hook, one scripted step each time a
// message loop (the main one or a modal one) runs out of input.
#pragma once

#include "vestrola.h"
#include "win16test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace uitest {

// ------------------------------------------------------------- files

std::string ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::string &bytes);
bool FileExists(const std::string &path);
// A fresh folder under the system's temporary folder, removed by the
// fixture.
std::string MakeTempDir();

// The settings file the program should use: its own path with ".INI".
std::string ExpectedIniPath();

// A BMP file with a 40-byte header. Pixels are given top row first as
// colour-table indices (1, 4, 8 bits) or 0x00RRGGBB values (24 bits).
struct TestBitmap {
  int width    = 1;
  int height   = 1;
  int bitCount = 24;
  std::vector<uint32_t> colors; // 0x00RRGGBB, for 1, 4 and 8 bits
  std::vector<uint32_t> pixels; // width * height
};
std::string EncodeBmp(const TestBitmap &bmp);
// A width x height picture of one colour.
TestBitmap SolidBitmap(int width, int height, uint32_t rgb);

// The width and height in a BMP file's 40-byte header.
void BmpSize(const std::string &bytes, int32_t *width, int32_t *height);

// ------------------------------------------------------------ windows

std::string WindowText(HWND hwnd);
std::string ClassName(HWND hwnd);
RECT WindowRect(HWND hwnd);
// Clicks the middle of a control of the main window.
void ClickControl(HWND hDlg, int id);
// Checks that the main window stands centred on a screen of cx x cy
// pixels. The dialog manager corrects a dialog's frame size only after
// WM_CREATE, where the main window is centred, so a pixel or two of
// slack is allowed.
void ExpectCentred(HWND hwnd, int cx, int cy);
void ExpectCentredX(HWND hwnd, int cx);
void ExpectCentredY(HWND hwnd, int cy);
// Reads an INI value from the settings text ("" when missing).
std::string IniValue(const std::string &text, const std::string &key);

// ------------------------------------------------------------- script

class VestrolaTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Prepares the settings file; an empty text removes it.
  void WriteSettings(const std::string &text);
  std::string ReadSettings();

  // Adds a step. The first step finds the main window in hwndMain.
  void Step(std::function<void()> fn) { steps_.push_back(std::move(fn)); }
  // Runs WinMain until the window closes; the steps run from the idle
  // hook. Once they are done the window is closed with WM_CLOSE.
  int Run(int nCmdShow = SW_SHOWNORMAL);

  // Steps that type into the Open or Save As dialog.
  void ChooseFile(const std::string &path); // types the path and Enter
  void CancelDialog();                      // Esc
  // Steps: "Select Bitmap", then the path typed into the Open dialog.
  void Load(const std::string &path) {
    Step([&] { ClickControl(hwndMain, IDC_SELECTBITMAP); });
    ChooseFile(path);
  }

  std::string Label() {
    return WindowText(GetDlgItem(hwndMain, IDC_BITMAPNAME));
  }
  BOOL ShrinkEnabled() {
    return IsWindowEnabled(GetDlgItem(hwndMain, IDC_SHRINKEXPAND));
  }
  std::string Path(const std::string &name) { return tempDir + "/" + name; }

  // The active window while a modal box runs (message box, file dialog,
  // About box).
  static HWND ActiveBox() { return GetActiveWindow(); }

  HWND hwndMain = 0;
  std::string cmdLine; // what Run passes to WinMain as lpCmdLine
  std::string tempDir;
  std::string iniPath;

private:
  static void Hook(void *self);
  void OnIdle();

  std::vector<std::function<void()>> steps_;
  size_t next_    = 0;
  int spareIdles_ = 0;
  bool closing_   = false;
};

} // namespace uitest
