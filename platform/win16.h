// The one header a program includes to use the platform.
#pragma once

#include "win16_types.h"
#include "kernel/kernel.h"
#include "user/user.h"
#include "gdi/gdi.h"
#include "lzexpand/lzexpand.h"
#include "ddeml/ddeml.h"
#include "dialogs/dialog_calls.h"
#include "menus/menu_calls.h"
#include "help/help.h"
