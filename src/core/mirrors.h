#pragma once

namespace core {

struct AppContext;

// Points the player's connections at the mirrors of varnok.ini ([mirror] urls=) for the
// server folder ServerRoot. A mirror over https is used with its certificate checked (caFile=,
// pinnedPublicKey= under [mirror]); one over plain http only when a catalogue key is set, as
// the signed index then vouches for every file. Any other address is left out with a log line
// that says why. Call once ServerRoot is known, before anything is downloaded.
void UseMirrors(AppContext &context);

} // namespace core
