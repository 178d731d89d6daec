// User functions of our Win32: windows, messages, timers, dialogs, menus, message boxes.
#pragma once
#include "win/types.h"
