#include "common/artfiles/ansi_file.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/artfiles/art_limits.h"
#include "common/artfiles/drawing_file.h"
#include "common/artfiles/plural.h"
#include "common/files/file_error.h"

namespace artfiles {
namespace {

constexpr uint8_t Esc = 0x1B;
constexpr uint8_t CtrlZ = 0x1A;
constexpr uint8_t Blank = 0x20;
constexpr uint8_t DefaultAttribute = 0x07;
// ANSI numbers its colours red-first; the PC's attribute bits are blue, green, red.
constexpr std::array<uint8_t, 8> PcColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr size_t MostParameters = 16;
// Parameters are clamped here; no canvas is this large, and the arithmetic cannot overflow.
constexpr int MostParameterValue = 65535;

// The cells a file may write, blanks included: the largest canvas four times over, and 8 for
// each byte of the file (a drawing's line with its text and an ESC[K erasing the rest writes
// fewer). Ordinary drawings stay far below it; a file erasing, or clearing and refilling, the
// same wide lines again and again is refused instead of taking minutes, and at its bound
// costs a few times what an ordinary drawing of its size does.
constexpr size_t WritesPerByte = 8;
size_t MostWritesFor(size_t bytes) {
  return 4 * static_cast<size_t>(MostCells) + WritesPerByte * bytes;
}

// The VGA's default 16 colours, as the BIOS programs the DAC in mode 3 (6-bit levels 0, 2Ah,
// 15h, 3Fh, shown at 8 bits).
constexpr std::array<std::array<uint8_t, 3>, 16> VgaColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

class Canvas {
 public:
  Canvas(uint16_t width, bool ice, size_t bytes, const std::string& file)
      : width_(width), ice_(ice), file_(file), mostWrites_(MostWritesFor(bytes)) {}

  void Byte(uint8_t byte) {
    switch (byte) {
      case '\r':
        x_ = 0;
        return;
      case '\n':
        x_ = 0;
        Down(1);
        return;
      case '\t':
        // Eight columns on, as ansilove reads it (not to the next tab stop).
        x_ = std::min(static_cast<int>(width_), x_ + 8);
        return;
      default:
        Put(byte);
    }
  }

  void Sequence(char final, const std::vector<int>& p, bool privateMarker) {
    if (privateMarker) return;
    const auto arg = [&](size_t i, int otherwise) {
      return i < p.size() && p[i] > 0 ? p[i] : otherwise;
    };
    switch (final) {
      case 'A':
        y_ = std::max(0, y_ - arg(0, 1));
        break;
      case 'B':
        Down(arg(0, 1));
        break;
      case 'C':
        // Past the last column the cursor waits there, and the next character starts the next
        // row, as ansilove reads it.
        x_ = std::min(static_cast<int>(width_), x_ + arg(0, 1));
        break;
      case 'D':
        x_ = std::max(0, std::min(x_, static_cast<int>(width_) - 1) - arg(0, 1));
        break;
      case 'H':
      case 'f':
        y_ = std::min(arg(0, 1) - 1, RowBound());
        x_ = std::min(arg(1, 1) - 1, static_cast<int>(width_) - 1);
        break;
      case 's':
        savedX_ = x_;
        savedY_ = y_;
        break;
      case 'u':
        x_ = savedX_;
        y_ = savedY_;
        break;
      case 'J':
        if (!p.empty() && p[0] == 2) Clear();
        break;
      case 'K':
        EraseLine(p.empty() ? 0 : p[0]);
        break;
      case 'm':
        Select(p);
        break;
      case 't':
        TrueColour(p);
        break;
      default:
        break;
    }
  }

  // An attribute set whole, as PCBoard's @X code sets it.
  void Colour(uint8_t attribute) {
    foreground_ = attribute & 0x0F;
    background_ = attribute >> 4;
    inverse_ = false;
  }

  // Every row drawn so far is stale at once; each is blanked only when drawn on again, so that
  // a clear costs nothing however large the canvas was.
  void Clear() {
    ++epoch_;
    rows_ = 0;
    x_ = y_ = 0;
  }

  AnsiImage Take() && {
    for (size_t row = 0; row < rows_; ++row) Live(row);
    AnsiImage image;
    image.width = width_;
    image.height = static_cast<uint16_t>(rows_);
    cells_.resize(static_cast<size_t>(rows_) * width_ * 2);
    if (tracking_) {
      if (keys_.size() < cells_.size()) ExtendKeys();
      keys_.resize(cells_.size());
      OwnPalette(image);
    }
    image.cells = std::move(cells_);
    image.iceColours = ice_;
    image.cellWrites = writes_;
    return image;
  }

 private:
  // A row far below the bounds is still only a number until something is drawn on it.
  static int RowBound() { return static_cast<int>(MostLines); }

  void Down(int count) { y_ = std::min(y_ + count, RowBound()); }

  uint8_t Attribute() const {
    const uint8_t fg =
        foreground_ ? *foreground_ : static_cast<uint8_t>(PcColour[fg_] | (bold_ ? 8 : 0));
    const uint8_t bg =
        background_ ? *background_ : static_cast<uint8_t>(PcColour[bg_] | (blink_ ? 8 : 0));
    // Inverse swaps the colours and leaves the bright and blink bits where they are, as
    // ANSI.SYS does (and ansilove, without iCE): bright inverse text is a bright foreground.
    if (inverse_) return static_cast<uint8_t>((bg & 8) << 4 | (fg & 7) << 4 | (fg & 8) | (bg & 7));
    return static_cast<uint8_t>(bg << 4 | fg);
  }

  void Grow(int row) {
    const size_t rows = static_cast<size_t>(row) + 1;
    if (rows > MostLines || rows * width_ > MostCells)
      throw files::FileError(file_, "it draws on line " + std::to_string(rows) + " of " +
                                        Count(width_, "column", "columns") +
                                        ", more than this reads (" + std::to_string(MostLines) +
                                        " lines, " + std::to_string(MostCells) + " cells at most)");
    if (rows > rowEpoch_.size()) {
      // Doubling keeps the copies of a growing canvas linear in its final size.
      const size_t most = std::min<size_t>(MostLines, MostCells / width_);
      const size_t capacity = std::min(most, std::max(rows, rowEpoch_.size() * 2));
      rowEpoch_.resize(capacity, 0);
      cells_.resize(capacity * width_ * 2);
    }
    rows_ = std::max(rows_, rows);
  }

  // A row drawn on since the last clear; one stale or never drawn on is blanked first.
  void Live(size_t row) {
    if (rowEpoch_[row] == epoch_) return;
    rowEpoch_[row] = epoch_;
    Charge(width_);
    const size_t at = row * width_ * 2;
    for (size_t i = at; i < at + static_cast<size_t>(width_) * 2; i += 2) {
      cells_[i] = Blank;
      cells_[i + 1] = DefaultAttribute;
      // A blank's colours are its attribute's, wherever the 24-bit keys already reach.
      if (i + 1 < keys_.size()) {
        keys_[i] = DefaultAttribute & 0x0F;
        keys_[i + 1] = DefaultAttribute >> 4;
      }
    }
  }

  // Every cell written, blanks included, against a bound that grows with the file: erasing the
  // same lines over and over cannot ask for more work than the file's size allows.
  void Charge(size_t cells) {
    writes_ += cells;
    if (writes_ > mostWrites_)
      throw files::FileError(file_, "it erases and draws more cells than a file of its size may (" +
                                        std::to_string(mostWrites_) + " at most)");
  }

  void Set(int column, int row, uint8_t character, uint8_t attribute) {
    Grow(row);
    Live(static_cast<size_t>(row));
    Charge(1);
    const size_t at = (static_cast<size_t>(row) * width_ + static_cast<size_t>(column)) * 2;
    cells_[at] = character;
    cells_[at + 1] = attribute;
    if (!tracking_) return;
    if (keys_.size() < cells_.size()) ExtendKeys();
    // The 24-bit colours by their keys; the rest as the attribute has them.
    uint8_t fg = attribute & 0x0F, bg = attribute >> 4;
    const std::optional<uint8_t>& fgTrue = inverse_ ? backgroundKey_ : foregroundKey_;
    const std::optional<uint8_t>& bgTrue = inverse_ ? foregroundKey_ : backgroundKey_;
    if (fgTrue) fg = *fgTrue;
    if (bgTrue) bg = *bgTrue;
    keys_[at] = fg;
    keys_[at + 1] = bg;
  }

  // From the first 24-bit colour on, every cell's colours are kept as keys beside the cells:
  // 0-15 the attribute's (the background's bit 3 its bit 7), 16 on the 24-bit colours seen.
  void ExtendKeys() {
    size_t at = keys_.size();
    keys_.resize(cells_.size());
    for (; at < cells_.size(); at += 2) {
      keys_[at] = cells_[at + 1] & 0x0F;
      keys_[at + 1] = cells_[at + 1] >> 4;
    }
  }

  std::optional<uint8_t> KeyOf(uint8_t red, uint8_t green, uint8_t blue) {
    const std::array<uint8_t, 3> colour = {static_cast<uint8_t>(red >> 2),
                                           static_cast<uint8_t>(green >> 2),
                                           static_cast<uint8_t>(blue >> 2)};
    for (size_t i = 0; i < trueColours_.size(); ++i)
      if (trueColours_[i] == colour) return static_cast<uint8_t>(16 + i);
    // Past this many the drawing has more colours than a palette holds anyway.
    if (trueColours_.size() == MostTrueColours) return std::nullopt;
    trueColours_.push_back(colour);
    return static_cast<uint8_t>(16 + trueColours_.size() - 1);
  }

  // A drawing of at most 16 distinct colours, 24-bit ones among them, gets them as its own
  // palette, each cell's attribute the indices of its colours: the VGA's own colours keep
  // their index where they can, and without iCE colours every background needs one of the
  // first eight. Otherwise the nearest of the default 16 stay, and the colours are counted.
  void OwnPalette(AnsiImage& image) {
    struct Seen {
      std::array<uint8_t, 3> colour;
      bool background;
      int index;
    };
    std::vector<Seen> seen;
    const auto colourOf = [this](uint8_t key, bool background) {
      if (key >= 16) return trueColours_[key - 16u];
      const uint8_t index = background && !ice_ ? key & 7 : key;
      return std::array<uint8_t, 3>{static_cast<uint8_t>(VgaColours[index][0] >> 2),
                                    static_cast<uint8_t>(VgaColours[index][1] >> 2),
                                    static_cast<uint8_t>(VgaColours[index][2] >> 2)};
    };
    const auto note = [&seen](const std::array<uint8_t, 3>& colour, bool background) {
      for (Seen& s : seen)
        if (s.colour == colour) {
          s.background = s.background || background;
          return;
        }
      seen.push_back(Seen{colour, background, -1});
    };
    for (size_t at = 0; at < keys_.size() && seen.size() <= 16; at += 2) {
      note(colourOf(keys_[at], false), false);
      note(colourOf(keys_[at + 1], true), true);
    }
    if (seen.size() > 16) {
      image.colourCount = seen.size();  // 17: the count stops there
      return;
    }
    std::array<bool, 16> taken{};
    for (Seen& s : seen)
      for (int i = 0; i < 16; ++i) {
        if (taken[static_cast<size_t>(i)] || (s.background && !ice_ && i >= 8)) continue;
        if (colourOf(static_cast<uint8_t>(i), false) != s.colour) continue;
        s.index = i;
        taken[static_cast<size_t>(i)] = true;
        break;
      }
    for (const bool backgrounds : {true, false})
      for (Seen& s : seen) {
        if (s.index >= 0 || s.background != backgrounds) continue;
        const int last = s.background && !ice_ ? 8 : 16;
        for (int i = 0; i < last && s.index < 0; ++i)
          if (!taken[static_cast<size_t>(i)]) {
            s.index = i;
            taken[static_cast<size_t>(i)] = true;
          }
        if (s.index < 0) {
          image.colourCount = seen.size();
          return;
        }
      }
    std::array<uint8_t, 48> palette{};
    for (int i = 0; i < 16; ++i) {
      const std::array<uint8_t, 3> colour = colourOf(static_cast<uint8_t>(i), false);
      std::copy(colour.begin(), colour.end(), palette.begin() + 3 * i);
    }
    for (const Seen& s : seen)
      std::copy(s.colour.begin(), s.colour.end(), palette.begin() + 3 * s.index);
    const auto indexOf = [&seen](const std::array<uint8_t, 3>& colour) {
      for (const Seen& s : seen)
        if (s.colour == colour) return static_cast<uint8_t>(s.index);
      return uint8_t{0};
    };
    for (size_t at = 0; at < keys_.size(); at += 2) {
      const uint8_t bgKey = keys_[at + 1];
      const bool blink = !ice_ && bgKey < 16 && (bgKey & 8) != 0;
      cells_[at + 1] =
          static_cast<uint8_t>((blink ? 0x80 : 0) | indexOf(colourOf(bgKey, true)) << 4 |
                               indexOf(colourOf(keys_[at], false)));
    }
    image.palette = palette;
  }

  void Put(uint8_t character) {
    if (x_ >= width_) Wrap();
    Set(x_, y_, character, Attribute());
    // The last column's character takes the cursor down at once, as the PC's console does:
    // a full row followed by CR LF leaves an empty row.
    if (++x_ >= width_) Wrap();
  }

  void Wrap() {
    x_ = 0;
    Down(1);
  }

  void EraseLine(int mode) {
    const int column = std::min(x_, static_cast<int>(width_) - 1);
    int from = column, to = width_ - 1;
    if (mode == 1) from = 0, to = column;
    if (mode == 2) from = 0;
    if (mode < 0 || mode > 2) return;
    Grow(y_);
    Live(static_cast<size_t>(y_));
    Charge(static_cast<size_t>(to - from + 1));
    const uint8_t attribute = Attribute();
    for (size_t at = (static_cast<size_t>(y_) * width_ + static_cast<size_t>(from)) * 2;
         at <= (static_cast<size_t>(y_) * width_ + static_cast<size_t>(to)) * 2; at += 2) {
      cells_[at] = Blank;
      cells_[at + 1] = attribute;
    }
  }

  void Select(const std::vector<int>& p) {
    if (p.empty()) return Select(std::vector<int>{0});
    for (const int value : p) {
      if (value == 0) {
        fg_ = 7, bg_ = 0;
        bold_ = blink_ = inverse_ = false;
        foreground_.reset();
        foregroundKey_.reset();
        background_.reset();
        backgroundKey_.reset();
      } else if (value == 1) {
        bold_ = true;
      } else if (value == 5) {
        blink_ = true;
      } else if (value == 7) {
        inverse_ = true;
      } else if (value >= 30 && value <= 37) {
        fg_ = static_cast<uint8_t>(value - 30);
        foreground_.reset();
        foregroundKey_.reset();
      } else if (value == 39) {
        fg_ = 7;
        foreground_.reset();
        foregroundKey_.reset();
      } else if (value >= 40 && value <= 47) {
        bg_ = static_cast<uint8_t>(value - 40);
        background_.reset();
        backgroundKey_.reset();
      } else if (value == 49) {
        bg_ = 0;
        background_.reset();
        backgroundKey_.reset();
      }
    }
  }

  void TrueColour(const std::vector<int>& p) {
    if (p.size() != 4) return;
    const auto level = [](int v) { return static_cast<uint8_t>(std::min(v, 255)); };
    tracking_ = true;
    if (p[0] == 1) {
      foreground_ = NearestVgaColour(level(p[1]), level(p[2]), level(p[3]));
      foregroundKey_ = KeyOf(level(p[1]), level(p[2]), level(p[3]));
    } else if (p[0] == 0) {
      // Without iCE a bright background would blink: the nearest of the dark eight.
      background_ = NearestVgaColour(level(p[1]), level(p[2]), level(p[3]), !ice_);
      backgroundKey_ = KeyOf(level(p[1]), level(p[2]), level(p[3]));
    }
  }

  uint16_t width_;
  bool ice_;
  const std::string& file_;
  size_t mostWrites_;
  std::vector<uint8_t> cells_;  // rows of capacity, each valid only where rowEpoch_ is epoch_
  std::vector<uint32_t> rowEpoch_;
  uint32_t epoch_ = 1;
  size_t writes_ = 0;
  size_t rows_ = 0;
  int x_ = 0, y_ = 0, savedX_ = 0, savedY_ = 0;
  uint8_t fg_ = 7, bg_ = 0;
  bool bold_ = false, blink_ = false, inverse_ = false;
  std::optional<uint8_t> foreground_, background_;        // 24-bit colours, as the nearest of 16
  std::optional<uint8_t> foregroundKey_, backgroundKey_;  // and as keys (16 on)
  static constexpr size_t MostTrueColours = 32;
  std::vector<std::array<uint8_t, 3>> trueColours_;  // 6-bit, in the order first seen
  bool tracking_ = false;                            // a 24-bit colour has come
  std::vector<uint8_t> keys_;  // beside cells_: each cell's colour keys, once one has
};

uint16_t WidthOf(const std::optional<SauceRecord>& sauce, uint16_t otherwise,
                 const std::string& file) {
  if (!sauce || sauce->dataType != SauceDataCharacter || sauce->tInfo1 == 0) return otherwise;
  if (sauce->tInfo1 > MostColumns)
    throw files::FileError(
        file, "its SAUCE record gives a width of " + std::to_string(sauce->tInfo1) +
                  " columns, more than this reads (" + std::to_string(MostColumns) + " at most)");
  return sauce->tInfo1;
}

}  // namespace

uint8_t NearestVgaColour(uint8_t red, uint8_t green, uint8_t blue, bool darkOnly) {
  uint8_t best = 0;
  int bestDistance = 1 << 30;
  for (uint8_t i = 0; i < (darkOnly ? 8 : 16); ++i) {
    const int dr = red - VgaColours[i][0], dg = green - VgaColours[i][1],
              db = blue - VgaColours[i][2];
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

AnsiImage ParseAnsi(std::span<const uint8_t> bytes, const std::string& file, uint16_t width) {
  const SaucedFile split = SplitSauce(bytes, file);
  const bool ice = split.sauce && (split.sauce->flags & SauceFlagIceColours) != 0;
  Canvas canvas(WidthOf(split.sauce, width, file), ice, split.data.size(), file);
  const std::span<const uint8_t> in = split.data;
  std::vector<int> parameters;
  for (size_t at = 0; at < in.size(); ++at) {
    const uint8_t byte = in[at];
    if (byte == CtrlZ) break;
    if (byte != Esc || at + 1 >= in.size() || in[at + 1] != '[') {
      canvas.Byte(byte);
      continue;
    }
    // A control sequence: parameter bytes 30h-3Fh, intermediates 20h-2Fh, one final byte
    // 40h-7Eh. One the file ends inside is dropped.
    size_t end = at + 2;
    const bool privateMarker = end < in.size() && in[end] >= 0x3C && in[end] <= 0x3F;
    parameters.clear();
    int value = -1;
    for (; end < in.size() && in[end] >= 0x20 && in[end] <= 0x3F; ++end) {
      const uint8_t c = in[end];
      if (c >= '0' && c <= '9') {
        value = std::min(MostParameterValue, std::max(value, 0) * 10 + (c - '0'));
      } else if (c == ';') {
        if (parameters.size() < MostParameters) parameters.push_back(std::max(value, 0));
        value = -1;
      }
    }
    if (value >= 0 && parameters.size() < MostParameters) parameters.push_back(value);
    if (end >= in.size()) break;
    if (in[end] >= 0x40 && in[end] <= 0x7E) {
      canvas.Sequence(static_cast<char>(in[end]), parameters, privateMarker);
      at = end;
    } else {
      at = end - 1;  // not a sequence after all: the byte that broke it is read as text
    }
  }
  AnsiImage image = std::move(canvas).Take();
  image.sauce = split.sauce;
  return image;
}

namespace {

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsAt(std::span<const uint8_t> in, size_t at, const char* text) {
  const size_t size = std::char_traits<char>::length(text);
  return at + size <= in.size() && std::equal(text, text + size, in.begin() + at);
}

}  // namespace

AnsiImage ParsePcBoard(std::span<const uint8_t> bytes, const std::string& file) {
  const SaucedFile split = SplitSauce(bytes, file);
  Canvas canvas(WidthOf(split.sauce, AnsiDefaultWidth, file), true, split.data.size(), file);
  const std::span<const uint8_t> in = split.data;
  for (size_t at = 0; at < in.size(); ++at) {
    const uint8_t byte = in[at];
    if (byte == CtrlZ) break;
    if (StartsAt(in, at, "@X") && at + 3 < in.size() && HexDigit(in[at + 2]) >= 0 &&
        HexDigit(in[at + 3]) >= 0) {
      canvas.Colour(static_cast<uint8_t>(HexDigit(in[at + 2]) << 4 | HexDigit(in[at + 3])));
      at += 3;
    } else if (StartsAt(in, at, "@CLS@")) {
      canvas.Clear();
      at += 4;
    } else {
      canvas.Byte(byte);
    }
  }
  AnsiImage image = std::move(canvas).Take();
  image.sauce = split.sauce;
  return image;
}

}  // namespace artfiles
