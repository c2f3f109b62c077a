// What the tests choose of the hosted text scanning.
#pragma once

#if defined(ROTLINE_TESTING)
// Counts with AVX2 from now on when `wanted` and the processor has it, else
// with SSE2 alone; false when AVX2 is wanted and the processor lacks it.
bool ScanWithAvx2ForTesting(bool wanted);
#endif
