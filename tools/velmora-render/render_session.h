// One render: the player's own start-up and frame drawing on the virtual clock, the headless
// screen and the offline mixer, frame by frame into an output, until the stop rule says so.
#pragma once

#include "tools/velmora-render/render_options.h"

// 0 when the output was written; 1 after one error line on standard error (the output is then
// not left behind).
int RunRender(const RenderSettings& settings);

// Makes a running render stop at the end of its current frame and fail (the console control
// handler; a load under way stops by itself at the next file, as the event waits).
void InterruptRender();
