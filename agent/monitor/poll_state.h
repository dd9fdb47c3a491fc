// The rule every poller applies to the status it reads: compare it with the stored one and, when
// it differs, store it before raising the alert (also a status that raises none).
#pragma once

// True when `fresh`, taken at the width of the stored status, differs from it; the stored
// status then holds it.
template <class Stored, class Fresh>
bool StoreIfChanged(Stored& stored, Fresh fresh) {
    const auto value = static_cast<Stored>(fresh);
    if (stored == value) return false;
    stored = value;
    return true;
}
