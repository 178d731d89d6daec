// Our own small Win32: the subset of Windows that the system calls, written from what
// the system expects of it. Include this, not the parts.
#pragma once
#include "win/types.h"
#include "win/kernel.h"
#include "win/styles.h"
#include "win/keys.h"
#include "win/user.h"
#include "win/resource.h"
#include "win/gdi.h"
#include "win/comdlg.h"
#include "win/print.h"
