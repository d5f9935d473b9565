#pragma once

namespace varnelo {

// libvorbis is built with SSE instructions that do not clear the upper halves
// of the AVX registers. When code that ran before on the same thread left
// them in use (Qt's AVX2 fill routine behind QImage::fill and
// QPainter::fillRect ends without clearing them), every such instruction
// waits on those halves: after each repaint of the level display the encoder
// took half as long again. Clears them where the processor has AVX; a
// no-op elsewhere. Any thread.
void clearUpperVectorState();

// Whether the upper halves are in use now, as the processor reports it; false
// where it cannot tell (no AVX, no XGETBV with ECX = 1). For tests.
bool upperVectorStateInUse();
// Whether upperVectorStateInUse can answer on this processor. For tests.
bool canReadUpperVectorState();

} // namespace varnelo
