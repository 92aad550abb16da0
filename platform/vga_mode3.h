// Mode 3 as a VGA shows it, named once for the software PC, the rasterizer and every host:
// 80x25 cells of 9x16 dots, a picture of 720x400 dots. A 4:3 monitor stretches the 400 lines
// over three quarters of the width the 720 dots fill, so it shows 720x540, each dot 20 wide by
// 27 high. Plain constants; it compiles for DOS as is.
#pragma once

constexpr int Mode3Columns = 80;
constexpr int Mode3Rows = 25;
constexpr int Mode3CellWidth = 9;  // the glyph's 8 dots and the ninth the VGA adds
constexpr int Mode3CellHeight = 16;
constexpr int Mode3PictureWidth = Mode3Columns * Mode3CellWidth;  // 720
constexpr int Mode3PictureHeight = Mode3Rows * Mode3CellHeight;   // 400
// The colour text page: (character, attribute) cells, row-major.
constexpr int Mode3RowBytes = Mode3Columns * 2;            // 160
constexpr int Mode3PageBytes = Mode3RowBytes * Mode3Rows;  // 4000, one ScreenImage

// The smallest whole picture a 4:3 monitor shows of mode 3.
constexpr int MonitorPictureWidth = Mode3PictureWidth;           // 720
constexpr int MonitorPictureHeight = Mode3PictureWidth * 3 / 4;  // 540
