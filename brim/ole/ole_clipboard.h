// The clipboard as embedding data.
#pragma once

void clip_ole_shutdown();
