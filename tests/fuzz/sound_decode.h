// The sound decoders' fuzz loop: two feeds of the same bytes (the second carrying the decoder's state on),
// each decoded to the end in requests of one size; a request answered with more than it asked for, or a
// feed giving more than its sample count, traps.
#pragma once

template <typename Feed, typename Decode>
void DecodeTwice(int samples, int request, Feed&& feed, Decode&& decode) {
    for (int pass = 0; pass < 2; ++pass) {
        if (feed(pass) != 0) {
            continue;
        }
        int total = 0;
        for (int n = decode(request); n > 0; n = decode(request)) {
            total += n;
            if (n > request || total > samples) {
                __builtin_trap();
            }
        }
    }
}
