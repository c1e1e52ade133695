#pragma once
// An order number put into the set before the actuator took it (the order-number dialog
// writes it with job 9). The set and the variant flags as they were before are kept until the
// write has ended; a failed or cancelled write puts them back at the job's end, whether or not
// the one who started it still waits for the result.
//
// Put back: the order number and the variant flags as they were; of the rest of the set every
// value that the change derived (the decode of the new number) and that nothing changed since.

// Before the set is changed: keeps the set and the variant flags as they are.
void BeginOrderNumberChange();
// Once the new number and what it gives are in the set: that difference is the change.
void OrderNumberChangeMade();
// The write has ended; `failed` puts the kept state back. Nothing is kept afterwards. Without
// a change begun nothing happens. True when the set was put back.
bool EndOrderNumberChange(bool failed);
bool OrderNumberChangePending();
