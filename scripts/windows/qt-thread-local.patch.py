# Qt's regular expressions keep a JIT stack per thread in a thread_local unique_ptr. With MinGW-w64
# the destructors of a DLL's thread_local objects run after the thread's emulated TLS is freed, so
# every thread that ever matched a regular expression crashes when it ends. A plain pointer has no
# destructor to run; the stack, made only when a match outgrows PCRE's default, is then left to the
# process's end.
import sys

path = sys.argv[1]
text = open(path, encoding="utf-8").read()
edits = [
    ("static thread_local std::unique_ptr<pcre2_jit_stack_16, PcreJitStackFree> jitStacks;",
     "static thread_local pcre2_jit_stack_16 *jitStacks = nullptr;"),
    ("    return jitStacks.get();", "    return jitStacks;"),
    ("        jitStacks.reset(pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, NULL));",
     "        jitStacks = pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, NULL);"),
]
for old, new in edits:
    if text.count(old) != 1:
        sys.exit(f"{path}: the text to change is not there once: {old}")
    text = text.replace(old, new)
open(path, "w", encoding="utf-8").write(text)
