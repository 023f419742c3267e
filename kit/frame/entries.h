// Every exported operation over the device's code (entry_list.h holds the
// rows). std_entries.cpp defines each as std<stem> (stdcall) and
// cdecl_entries.cpp as c<stem> (cdecl), so the twins cannot drift apart and
// a new operation is one row. The names are those of interface.def; the
// export-list check fails if a row and the list disagree.
#ifndef FICTIF_FRAME_ENTRIES_H
#define FICTIF_FRAME_ENTRIES_H

#include "double_result.h"
#include "entry_list.h"
#include "floating_ops.h"
#include "operations.h"
#include "text_ops.h"

#endif
