// The platform's window system as the plug-ins and the host's controls call it: one header
// for all of it, like the platform's own.
#pragma once

#include "host/win32/controls.h"
#include "host/win32/dialog.h"
#include "host/win32/gdi.h"
#include "host/win32/message_box.h"
#include "host/win32/resources.h"
#include "host/win32/shell.h"
#include "host/win32/win32_types.h"
#include "host/win32/window.h"
