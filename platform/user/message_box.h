// MessageBox and MessageBeep live on the ground floor, where the terminal
// forms are; this name stays for the window layer's callers.
#pragma once

#include "../kernel/message_box.h"
