// The library that owns a shared set of precompiled headers has no code of its own.
