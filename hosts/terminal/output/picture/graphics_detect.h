// Which picture output a terminal gets, from the questions asked at start and the
// environment.
//
// Supports:
// - [x] the kitty graphics query (a=q with a 1x1 image): an OK means kitty's protocol
// - [x] DA1's attribute 4: sixel
// - [x] the window's pixels from TIOCGWINSZ, else CSI 14 t; the cell's from CSI 16 t, else
//       window / cells; for sixel, XTSMGRAPHICS's graphics area when nothing else tells
// - [x] XTSMGRAPHICS asked in a second round, only of a terminal the first leaves sixel open:
//       kitty takes `CSI ? ... S` for a malformed sequence and logs it
// - [x] tmux and screen: text, since they pass no pictures through by default
// - [x] `--graphics=auto|console|kitty|sixel|text|cterm`: a forced picture still needs the
//       geometry, and says why it falls back to text when it has none
// - [x] CTerm (SyncTERM's terminal), told by its device attributes, or by TERM=syncterm when
//       nothing answers: the show's own character sets loaded into it (cterm_screen.h)
// - [x] a report of what was found and chosen, for --verbose
#pragma once

#include <string>
#include <string_view>

#include "hosts/terminal/input/terminal_replies.h"
#include "hosts/terminal/output/picture/picture_layout.h"

namespace terminal {

// Console: the Linux virtual console with the program's own character set (linux_console.h);
// its output is the text cells, drawn with the console's loaded font. Cterm: text cells in
// code page 437 with the program's character sets loaded into the terminal's font slots.
enum class GraphicsMode { Auto, Console, Kitty, Sixel, Text, Cterm };

struct GraphicsModeEntry {
  std::string_view name;
  GraphicsMode mode;
};
// The option's values, in the order --help lists them.
inline constexpr GraphicsModeEntry GraphicsModes[] = {
    {"auto", GraphicsMode::Auto},   {"console", GraphicsMode::Console},
    {"kitty", GraphicsMode::Kitty}, {"sixel", GraphicsMode::Sixel},
    {"text", GraphicsMode::Text},   {"cterm", GraphicsMode::Cterm},
};
bool GraphicsModeFromName(std::string_view name, GraphicsMode& mode);
std::string_view GraphicsModeName(GraphicsMode mode);
// "auto|console|kitty|sixel|text|cterm"
std::string GraphicsModeList();

// The id the kitty graphics query carries, and its answer with it.
constexpr int GraphicsQueryId = 31;
// The first round's questions, asked before the device attributes (whose answer closes the
// round): the kitty graphics query, the window's and the cell's size in pixels.
extern const char GraphicsQueries[];
// The second round, the sixel area and the device attributes that close it.
extern const char SixelAreaQuestions[];

// What the terminal said and what the environment tells.
struct GraphicsFacts {
  int columns = 80, rows = 25;
  bool answered = false;                  // DA1 came back within the wait
  bool kittyGraphics = false;             // the kitty query's OK
  bool sixel = false;                     // DA1 lists attribute 4
  bool cterm = false;                     // the device attributes were CTerm's
  std::string term;                       // $TERM, for a terminal that did not answer
  int ioctlWidth = 0, ioctlHeight = 0;    // TIOCGWINSZ's pixel fields
  int windowWidth = 0, windowHeight = 0;  // CSI 14 t
  int cellWidth = 0, cellHeight = 0;      // CSI 16 t
  int sixelWidth = 0, sixelHeight = 0;    // XTSMGRAPHICS
  std::string multiplexer;                // "tmux", "screen" or empty
  bool noColour = false;                  // NO_COLOR: the text in the terminal's own colours
};

// The answers to the start-up questions that bear on pictures, into `facts`.
void TakeAnswers(const TerminalReplies& replies, GraphicsFacts& facts);

// Whether the first round's answers leave sixel open, so that the sixel area is asked: sixel
// asked for, or chosen by the answers (DA1's 4 and no kitty graphics).
bool SixelLeftOpen(GraphicsMode requested, const GraphicsFacts& facts);

// "tmux" or "screen" when the environment says one runs the terminal, else empty.
std::string MultiplexerFromEnvironment();

// The cells and their pixel size as far as the facts tell.
CellGrid GridOf(const GraphicsFacts& facts);

struct GraphicsChoice {
  GraphicsMode output = GraphicsMode::Text;  // never Auto
  CellGrid grid;
  PictureLayout layout;
  std::string reason;
};

GraphicsChoice ChooseGraphics(GraphicsMode requested, const GraphicsFacts& facts);

// The facts and the choice in a few lines, for --verbose.
std::string DescribeGraphics(GraphicsMode requested, const GraphicsFacts& facts,
                             const GraphicsChoice& choice);

}  // namespace terminal
