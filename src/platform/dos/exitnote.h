// ROTLINE.EXE's line below the screen for an end the screen does not tell.
#pragma once

// From now on every end of the program passes through it (DosEndNote).
void UseRotlineEndNote();
