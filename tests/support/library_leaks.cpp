// Leaks inside third-party libraries that LeakSanitizer should not count against us. Linked into
// the tests that feed malformed files to libsndfile.
//
// libvorbis (1.3.7) keeps the vorbis_info it allocated when libsndfile fails to open a cut or
// malformed Ogg Vorbis file (about 5.7 KB per such file); nothing reaches it from outside.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }
