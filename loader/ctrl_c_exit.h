// What the Ctrl-C end (exit code 255) puts in order before the process goes.
#pragma once

void RestoreDisplayForPrompt();
