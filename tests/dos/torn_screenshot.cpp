/*
 * Finds, for each scan line of a shot, a moment of the band's writes that would show it.
 * ExplainShot tries the four blink phase pairs; for each, ExplainInPhases builds one CellMatches
 * table and walks the lines downwards, EarliestMoment starting from the moment of the line above.
 * Taking the earliest fit leaves the lines below the widest choice, so no line is ever tried
 * again.
 */
#include "tests/dos/torn_screenshot.h"

#include <algorithm>

namespace dosbox {

namespace {

constexpr int Columns = Mode3Columns;
constexpr int Lines = Mode3PictureHeight;
constexpr int LogoCells = Mode3Columns * Mode3Rows;
constexpr int FirstBandRow = 22;

// For every source page and scan line, whether each cell's dots in the shot are that page's.
class CellMatches {
 public:
  // Each source is rasterized once here, so that testing a moment later costs at most 80 lookups a
  // line and no drawing. `look` is a copy: changing its cells does not reach the caller.
  CellMatches(const IndexImage& shot, const std::vector<const uint8_t*>& sources,
              render::TextScreen look)
      : matches_(sources.size() * Lines * Columns) {
    const int width = render::ImageWidth(look);
    std::vector<uint8_t> picture(static_cast<size_t>(width * Lines));
    for (size_t s = 0; s < sources.size(); ++s) {
      look.cells = sources[s];
      render::Rasterize(look, picture.data(), width);
      for (int y = 0; y < Lines; ++y)
        for (int c = 0; c < Columns; ++c) {
          bool same = true;
          for (int x = c * look.cellWidth; x < (c + 1) * look.cellWidth && same; ++x)
            same = shot.At(x, y) == picture[static_cast<size_t>(y * width + x)];
          matches_[(s * Lines + static_cast<size_t>(y)) * Columns + static_cast<size_t>(c)] = same;
        }
    }
  }

  // Cells 0 .. split - 1 of line y are source a's, the others source b's.
  bool Split(size_t a, size_t b, int y, int split) const {
    // Split 0 asks for source b alone and 80 for source a alone; with a == b the split makes no
    // difference.
    for (int c = 0; c < Columns; ++c)
      if (!matches_[((c < split ? a : b) * Lines + static_cast<size_t>(y)) * Columns +
                    static_cast<size_t>(c)])
        return false;
    return true;
  }

 private:
  std::vector<bool> matches_;
};

// The earliest moment at or after `from` at which line y shows in the shot, or none.
bool EarliestMoment(const CellMatches& matches, const BandWrites& writes, int y, WriteMoment from,
                    WriteMoment& found) {
  const int row = y / render::GlyphRows;
  // pages[0] precedes frame 1, so a lone page means no frames and no line can be explained.
  const int frames = static_cast<int>(writes.pages.size()) - 1;
  // The logo's index is one past the pages, where ExplainInPhases appends it.
  const size_t logo = writes.pages.size();
  const int total = LogoCells + writes.bandRows * Columns;
  const int band = row - FirstBandRow;
  const bool bandRow = band >= 0 && band < writes.bandRows;
  for (int frame = from.frame; frame <= frames; ++frame) {
    // Only the starting frame is bound by the line above; later frames are searched from their
    // first write.
    const int least = frame == from.frame ? from.written : 0;
    const size_t before = static_cast<size_t>(frame - 1), after = static_cast<size_t>(frame);
    // The row's stretches of the frame's writes: [first, last] written counts, the sources
    // left and right of the split, and the split at `first` (its cells go up by one with each
    // write inside the row's copy).
    struct Stretch {
      int first, last;
      size_t left, right;
      bool splitMoves;
    };
    const int logoAt = row * Columns;
    const int bandAt = LogoCells + band * Columns;
    // With three band rows, row 22 shows the last page at counts 0-1760, the logo moving in at
    // 1761-1840, the logo alone up to 2000, the new text moving in at 2001-2080, and the new page
    // up to 2240.
    std::vector<Stretch> stretches = {{0, logoAt, before, before, false},
                                      {logoAt + 1, logoAt + Columns, logo, before, true}};
    if (bandRow) {
      stretches.push_back({logoAt + Columns, bandAt, logo, logo, false});
      stretches.push_back({bandAt + 1, bandAt + Columns, after, logo, true});
      stretches.push_back({bandAt + Columns, total, after, after, false});
    } else {
      stretches.push_back({logoAt + Columns, total, logo, logo, false});
    }
    for (const Stretch& s : stretches) {
      for (int written = std::max(s.first, least); written <= s.last; ++written) {
        // At count 1800 row 22 has split 1800 - 1760 = 40: cells 0-39 are the logo's.
        const int split = s.splitMoves ? written - (s.first - 1) : 0;
        if (matches.Split(s.left, s.right, y, split)) {
          found = WriteMoment{frame, written};
          return true;
        }
        if (!s.splitMoves) break;  // the same picture all along the stretch
      }
    }
  }
  return false;
}

std::string Describe(WriteMoment m, const BandWrites& writes) {
  const int total = LogoCells + writes.bandRows * Columns;
  // Nothing written in a later frame is the same picture as the frame before it done, so both get
  // the same words.
  if (m.written == 0 && m.frame > 1) m = WriteMoment{m.frame - 1, total};
  if (m.written == 0) return "before frame 1";
  const std::string frame = "frame " + std::to_string(m.frame);
  if (m.written == total) return frame + " done";
  if (m.written <= LogoCells)
    return frame + " with the logo copied to cell " + std::to_string(m.written);
  // The - 1 keeps a row's last cell in that row: count 2080 gives band row 0, column 80, not row
  // 1, column 0.
  const int band = (m.written - LogoCells - 1) / Columns;
  const int column = m.written - LogoCells - band * Columns;
  if (column == Columns) return frame + " with band row " + std::to_string(band) + " copied";
  return frame + " with band row " + std::to_string(band) + " copied to column " +
         std::to_string(column);
}

ShotAccount ExplainInPhases(const IndexImage& shot, const BandWrites& writes,
                            const render::TextScreen& look) {
  std::vector<const uint8_t*> sources = writes.pages;
  sources.push_back(writes.logo);
  const CellMatches matches(shot, sources, look);
  ShotAccount account;
  WriteMoment at{1, 0};
  for (int y = 0; y < Lines; ++y) {
    // `at` is passed by value as the start and by reference as the result, so it moves forwards
    // only when a moment is found.
    if (!EarliestMoment(matches, writes, y, at, at)) {
      account.firstUnexplainedLine = y;
      return account;
    }
    account.lineMoments.push_back(at);
  }
  account.explained = true;
  // Lines are joined by their words, not their moments, as different moments can read alike.
  for (int y = 0; y < Lines;) {
    const std::string moment = Describe(account.lineMoments[static_cast<size_t>(y)], writes);
    int end = y;
    while (end + 1 < Lines &&
           Describe(account.lineMoments[static_cast<size_t>(end + 1)], writes) == moment)
      ++end;
    account.summary += (account.summary.empty() ? "lines " : ", ") + std::to_string(y) + "-" +
                       std::to_string(end) + " " + moment;
    y = end + 1;
  }
  return account;
}

}  // namespace

ShotAccount ExplainShot(const IndexImage& shot, const BandWrites& writes, render::TextScreen look) {
  ShotAccount best;
  // The size must match before any dot is looked up, and pages[0] must exist for the frame count.
  if (shot.width != render::ImageWidth(look) || shot.height != Lines || writes.pages.empty()) {
    best.firstUnexplainedLine = 0;
    return best;
  }
  for (int phase = 0; phase < 4; ++phase) {
    look.phases = render::Phases{(phase & 1) != 0, (phase & 2) != 0};
    ShotAccount account = ExplainInPhases(shot, writes, look);
    if (account.explained) return account;
    // Without a full explanation, the phases that reach furthest down are reported; -1 at the
    // start lets the first attempt in.
    if (account.firstUnexplainedLine > best.firstUnexplainedLine) best = account;
  }
  return best;
}

}  // namespace dosbox
