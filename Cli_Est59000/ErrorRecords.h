#pragma once

#include "platform/data/RecordSet.h"

#include <QString>

// The error records of a posting answer (text fields CDERRO, CDOBJETO, CDOBJETO2), tested
// without moving their current record: the error viewer walks the same record set, and a
// repaint that calculates item flags may come in the middle of that walk.

/// The answer blocks the operation: it holds one of the seven codes the screen acts on, in any
/// letter case. platform::Error when the records have no CDERRO field: a faulty answer, which
/// must not pass for one without errors.
bool answerBlocks(platform::data::RecordSet& errors);

/// The answer holds a stock error of the withdrawal as a whole ("LIB00200_3", "LIB00200_4").
bool concernsWithdrawal(platform::data::RecordSet& errors);

/// Some record names the object: its CDOBJETO equals the text, or the text begins with its
/// CDOBJETO2 (a designation the server may cut short); letter case does not count, and an
/// empty CDOBJETO2 names nothing.
bool namesObject(platform::data::RecordSet& errors, const QString& text);

/// The item flag: the records name the item by its code alone, or by its code, two blanks and
/// its name.
bool namesItem(platform::data::RecordSet& errors, const QString& code, const QString& name);
