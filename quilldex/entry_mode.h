// How an entry's function window opens: to build a call, to edit the entry,
// or to edit it where the window stood last.
#pragma once

enum class EntryMode { Build, Edit, EditAtPreviousPosition };
