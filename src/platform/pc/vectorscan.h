// The choice of the hosted text scanning's vector width, which is otherwise the
// processor's: AVX2 where it has it, else SSE2 (the portable forms without SSE2).
#pragma once

// Counts with AVX2 from now on when `wanted` and the processor has it, else
// with SSE2 alone; false when AVX2 is wanted and the processor lacks it.
bool UseAvx2Scan(bool wanted);
