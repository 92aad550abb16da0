// What the Ctrl-C end (exit code 255) puts in order before the process goes.
#pragma once

// The show's look put back, the ordinary character set if the hand-drawn one is in force, then
// the cursor if the program hid it; nothing else.
void RestoreDisplayForPrompt();
