// USER: the platform calls of this area; the platform's own numeric values.
#pragma once

#include "../win16_types.h"
#include "caret_calls.h"
#include "clipboard_calls.h"
#include "desktop_ids.h"
#include "display_info.h"
#include "hooks.h"
#include "icon_calls.h"
#include "input_calls.h"
#include "message_box.h"
#include "message_calls.h"
#include "paint_calls.h"
#include "system_metrics.h"
#include "user_constants.h"
#include "window_calls.h"
