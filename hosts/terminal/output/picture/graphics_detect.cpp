/*
 * Turns the terminal's replies and the environment into one decision: which output draws, on what
 * cell grid, and for what reason. TakeAnswers fills only the fields that come from replies; the
 * text size, the ioctl pixels, TERM, the multiplexer and noColour must be put into GraphicsFacts
 * separately. ChooseGraphics then gets its cell size from GridOf and runs its tests in order,
 * where an early return leaves the output at its default, Text. DescribeGraphics only reports what
 * was found and chosen.
 */
#include "hosts/terminal/output/picture/graphics_detect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace terminal {

// The i=31 must stay equal to GraphicsQueryId, or TakeAnswers rejects the terminal's OK. The
// payload is one 24-bit dot: three bytes, so four base64 characters.
const char GraphicsQueries[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[14t\x1b[16t";

const char SixelAreaQuestions[] = "\x1b[?2;1;0S\x1b[c";

bool GraphicsModeFromName(std::string_view name, GraphicsMode& mode) {
  for (const GraphicsModeEntry& m : GraphicsModes) {
    // The match is exact, case included, and `mode` is left untouched when no name fits.
    if (m.name == name) {
      mode = m.mode;
      return true;
    }
  }
  return false;
}

std::string_view GraphicsModeName(GraphicsMode mode) {
  for (const GraphicsModeEntry& m : GraphicsModes)
    if (m.mode == mode) return m.name;
  return "?";
}

std::string GraphicsModeList() {
  std::string list;
  for (const GraphicsModeEntry& m : GraphicsModes) {
    if (!list.empty()) list += '|';
    list += m.name;
  }
  return list;
}

void TakeAnswers(const TerminalReplies& r, GraphicsFacts& f) {
  f.answered = r.deviceAttributes;
  // An OK carrying another id answers some other command, so it does not count.
  f.kittyGraphics = r.graphics.ok && r.graphics.id == GraphicsQueryId;
  f.sixel = r.HasAttribute(4);
  f.cterm = r.cterm;
  f.windowWidth = r.windowPixelWidth;
  f.windowHeight = r.windowPixelHeight;
  f.cellWidth = r.cellPixelWidth;
  f.cellHeight = r.cellPixelHeight;
  // A negative size becomes 0, which GridOf reads as unknown.
  f.sixelWidth = std::max(r.sixelWidth, 0);
  f.sixelHeight = std::max(r.sixelHeight, 0);
}

// Kitty graphics rule sixel out under Auto because ChooseGraphics prefers kitty when a terminal
// has both.
bool SixelLeftOpen(GraphicsMode requested, const GraphicsFacts& f) {
  if (requested == GraphicsMode::Sixel) return true;
  return requested == GraphicsMode::Auto && f.multiplexer.empty() && !f.noColour &&
         !f.kittyGraphics && f.sixel;
}

std::string MultiplexerFromEnvironment() {
  const char* tmux = std::getenv("TMUX");
  const char* sty = std::getenv("STY");
  const char* term = std::getenv("TERM");
  // An empty variable counts as unset. TERM is matched by prefix, so "tmux-256color" counts too.
  // tmux is tested first and wins where TMUX is set and TERM begins with "screen".
  if ((tmux != nullptr && *tmux != 0) || (term != nullptr && std::strncmp(term, "tmux", 4) == 0))
    return "tmux";
  if ((sty != nullptr && *sty != 0) || (term != nullptr && std::strncmp(term, "screen", 6) == 0))
    return "screen";
  return "";
}

CellGrid GridOf(const GraphicsFacts& f) {
  CellGrid g;
  g.columns = f.columns;
  g.rows = f.rows;
  // Keeps the divisions below from dividing by zero; the cell size stays 0, unknown.
  if (f.columns <= 0 || f.rows <= 0) return g;
  // The cell's own size comes first, as it needs no division. A source is used only when both its
  // width and height are known, so two sources are never mixed.
  if (f.cellWidth > 0 && f.cellHeight > 0) {
    g.cellWidth = f.cellWidth;
    g.cellHeight = f.cellHeight;
  } else if (f.ioctlWidth > 0 && f.ioctlHeight > 0) {
    // Rounds down: 1283 pixels over 80 columns give 16. Fewer pixels than columns give 0, which
    // ChooseGraphics treats as unknown.
    g.cellWidth = f.ioctlWidth / f.columns;
    g.cellHeight = f.ioctlHeight / f.rows;
  } else if (f.windowWidth > 0 && f.windowHeight > 0) {
    g.cellWidth = f.windowWidth / f.columns;
    g.cellHeight = f.windowHeight / f.rows;
  } else if (f.sixelWidth > 0 && f.sixelHeight > 0) {
    g.cellWidth = f.sixelWidth / f.columns;
    g.cellHeight = f.sixelHeight / f.rows;
  }
  return g;
}

GraphicsChoice ChooseGraphics(GraphicsMode requested, const GraphicsFacts& f) {
  GraphicsChoice c;
  c.grid = GridOf(f);
  if (requested == GraphicsMode::Cterm) {
    c.output = GraphicsMode::Cterm;
    c.reason = "asked for";
    return c;
  }
  if (requested == GraphicsMode::Text || requested == GraphicsMode::Console) {
    c.reason = requested == GraphicsMode::Text ? "text asked for"
                                               : "a Linux console, which takes the show's font";
    return c;
  }
  // This test and the next two hold for Auto only: a forced kitty or sixel goes straight on to the
  // geometry.
  if (requested == GraphicsMode::Auto && !f.multiplexer.empty()) {
    c.reason = "inside " + f.multiplexer + ", which passes no pictures through";
    return c;
  }
  if (requested == GraphicsMode::Auto && f.noColour) {
    c.reason = "NO_COLOR is set";
    return c;
  }
  // SyncTERM draws sixel too, but a picture of its own cells would be a copy of what its
  // font slots show exactly.
  if (requested == GraphicsMode::Auto && (f.cterm || (!f.answered && f.term == "syncterm"))) {
    c.output = GraphicsMode::Cterm;
    c.reason = f.cterm ? "the terminal answered as CTerm" : "TERM=syncterm, and no answer";
    return c;
  }
  GraphicsMode want = requested;
  if (want == GraphicsMode::Auto) {
    if (f.kittyGraphics) {
      want = GraphicsMode::Kitty;
    } else if (f.sixel) {
      want = GraphicsMode::Sixel;
    } else {
      c.reason = f.answered ? "the terminal draws no pictures" : "the terminal did not answer";
      return c;
    }
  }
  // Tested apart from WithinAScreen, which also fails on unknown cells, so that the reason tells
  // the two cases apart.
  if (c.grid.cellWidth <= 0 || c.grid.cellHeight <= 0) {
    c.reason = "the terminal's size in pixels is unknown";
    return c;
  }
  if (!WithinAScreen(c.grid)) {
    c.reason = "the terminal's answers give " + std::to_string(c.grid.cellWidth) + "x" +
               std::to_string(c.grid.cellHeight) + " pixel cells, more than a screen can have";
    return c;
  }
  const bool fits =
      want == GraphicsMode::Kitty ? KittyLayout(c.grid, c.layout) : SixelLayout(c.grid, c.layout);
  if (!fits) {
    // The bottom row is left out of the height: 80x25 cells of 8x16 pixels are reported as
    // 640x384.
    c.reason = "720x400 does not fit in " + std::to_string(c.grid.columns * c.grid.cellWidth) +
               "x" + std::to_string((c.grid.rows - 1) * c.grid.cellHeight) +
               " pixels above the bottom row";
    return c;
  }
  c.output = want;
  c.reason = requested == GraphicsMode::Auto
                 ? "the terminal answered the " + std::string(GraphicsModeName(want)) + " query"
                 : "asked for";
  return c;
}

std::string DescribeGraphics(GraphicsMode requested, const GraphicsFacts& f,
                             const GraphicsChoice& c) {
  // A size with either side zero or negative prints as "-".
  auto size = [](int w, int h) {
    return w > 0 && h > 0 ? std::to_string(w) + "x" + std::to_string(h) : std::string("-");
  };
  std::string s;
  s += "graphics asked for: " + std::string(GraphicsModeName(requested)) + "\n";
  s += "terminal: " + size(f.columns, f.rows) + " cells";
  s += f.multiplexer.empty() ? "" : ", inside " + f.multiplexer;
  s += f.answered ? "" : ", no answer";
  s += "\n";
  s += "kitty graphics: " + std::string(f.kittyGraphics ? "yes" : "no") +
       "; sixel (DA1 4): " + (f.sixel ? "yes" : "no") + "; CTerm: " + (f.cterm ? "yes" : "no") +
       "\n";
  s += "pixels: window " + size(f.ioctlWidth, f.ioctlHeight) + " (TIOCGWINSZ), " +
       size(f.windowWidth, f.windowHeight) + " (CSI 14 t); cell " +
       size(f.cellWidth, f.cellHeight) + " (CSI 16 t); sixel area " +
       size(f.sixelWidth, f.sixelHeight) + "\n";
  s += "chosen: " + std::string(GraphicsModeName(c.output)) + " (" + c.reason + ")";
  // ChooseGraphics fills the layout only on the way to kitty or sixel, so the other outputs have
  // none to print.
  if (c.output != GraphicsMode::Text && c.output != GraphicsMode::Cterm) {
    const PictureLayout& l = c.layout;
    // The layout counts cells from 0; the report counts from 1, as the terminal's cursor positions
    // do.
    s += ", " + size(l.columns, l.rows) + " cells at column " + std::to_string(l.column + 1) +
         ", row " + std::to_string(l.row + 1) + ", " + size(l.width, l.height) + " pixels";
    if (c.output == GraphicsMode::Sixel) s += " at " + std::to_string(l.scale) + "x";
  }
  s += "\n";
  return s;
}

}  // namespace terminal
