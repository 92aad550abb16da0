// The program-side runtime: console text output, memory moves, the
// interrupt vectors and the life of the process, written once over platform/platform.h so
// that the DOS program and the software PC run the same code.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// The console's current text attribute: it colours clearing and text output only.
extern uint8_t TextAttr;

// The console window, in screen cells, inclusive; the whole screen after start-up.
extern uint8_t WindowLeft, WindowTop, WindowRight, WindowBottom;

// Every cell of the window becomes a blank in TextAttr; the cursor goes to its top-left.
void ClearScreen();

// TextAttr := (TextAttr AND 70h) OR colour: the background stays, the blink bit goes.
void TextColor(uint8_t colour);

// Stores the characters of `text` at the cursor in TextAttr, advancing it; CR goes to the
// window's left edge, LF down a row, and the window scrolls up at its bottom.
void WriteText(const char* text);

// CR LF.
void WriteLineEnd();

// A plain copy of `count` bytes (overlapping ranges are copied so that the source survives
// until it is read) and a plain fill.
void MoveBytes(FarPtr source, FarPtr destination, uint16_t count);
void FillBytes(FarPtr destination, uint16_t count, uint8_t value);

// INT 21h AH=35h and AH=25h.
FarPtr GetVector(uint8_t vector);
void SetVector(uint8_t vector, FarPtr handler);

// INT 21h AH=40h on handle 1.
void WriteStandardOutput(const char* text);

// Run by the ends with exit code 255 before the vectors go back, so that the program can put
// the display in order for the prompt; null until the program sets it.
extern void (*CtrlCExitProc)();

// True once after a Ctrl-Break reached the console's own handler (start-up point 6).
bool TakeConsoleBreak();

// The 19 vectors recorded at start-up and put back at the end.
constexpr uint8_t SavedVectorCount = 19;
extern const uint8_t SavedVectorNumbers[SavedVectorCount];

// The end of a run stopped by Ctrl-C or by a break the console saw: CtrlCExitProc, then the
// vectors back and exit code 255.
[[noreturn]] void EndAfterCtrlC();

// Puts back the vectors recorded at start-up and ends the process with `code`.
[[noreturn]] void EndProcess(uint8_t code);

// The program's main block; the runtime runs it once start-up is done.
void ProgramMain();
