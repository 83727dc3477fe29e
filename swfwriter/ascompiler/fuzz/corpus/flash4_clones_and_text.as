duplicateMovieClip("mc", "c" add n, n + 1); tellTarget(t) { stop(); }
s = "café € 中"; trace(s add "\xE9\u20AC");
