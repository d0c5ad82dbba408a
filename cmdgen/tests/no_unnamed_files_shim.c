/* A file system as some network and FAT media are, for the tests' programs (LD_PRELOAD): it makes no file
   without a name (O_TMPFILE), cannot exchange two names, and has no second links. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/types.h>

/* Wraps open, open64 and openat so that an open asking for an unnamed file fails with EOPNOTSUPP,
   and passes every other open, with its mode, to the next definition that dlsym finds with
   RTLD_NEXT. renameat2, link and linkat never reach the real calls and always fail. Both bits of
   UNNAMED must be set, so an open with O_DIRECTORY alone still goes through. */
#define UNNAMED (__O_TMPFILE | O_DIRECTORY)

/* These are variadic like the real declarations, so the mode can be forwarded as the optional last
   argument. */
typedef int (*OpenCall)(const char*, int, ...);
typedef int (*OpenAtCall)(int, const char*, int, ...);

static int refused(int flags)
{
    return (flags & UNNAMED) == UNNAMED;
}

/* Only O_CREAT and unnamed opens carry a mode, so va_arg runs only then. It reads an int because a
   variadic mode_t is promoted. Any other open gets 0. */
static mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || refused(flags) ? (mode_t)va_arg(arguments, int) : 0;
}

/* Takes the mode an open may carry, and refuses an unnamed file as such a file system does. */
#define MODE_OR_REFUSED(flags, mode)                                                                          \
    mode_t mode = 0;                                                                                         \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        mode = modeOf(flags, arguments);                                                                     \
        va_end(arguments);                                                                                   \
    }                                                                                                        \
    if (refused(flags)) {                                                                                    \
        errno = EOPNOTSUPP;                                                                                  \
        return -1;                                                                                           \
    }

int open(const char* path, int flags, ...)
{
    /* The mode is taken before refusing. A refused open returns -1 without calling the real
       function. The next symbol is looked up again on each call, with nothing cached. */
    MODE_OR_REFUSED(flags, mode)
    return ((OpenCall)dlsym(RTLD_NEXT, "open"))(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    MODE_OR_REFUSED(flags, mode)
    return ((OpenCall)dlsym(RTLD_NEXT, "open64"))(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    MODE_OR_REFUSED(flags, mode)
    return ((OpenAtCall)dlsym(RTLD_NEXT, "openat"))(folder, path, flags, mode);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    (void)fromFolder;
    (void)from;
    (void)toFolder;
    (void)to;
    (void)flags;
    /* Fails on every call, whatever the flags, so no rename of any kind goes through renameat2. */
    errno = EINVAL;
    return -1;
}

int link(const char* from, const char* to)
{
    (void)from;
    (void)to;
    /* Every hard link request is refused, whatever the paths. */
    errno = EPERM;
    return -1;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    (void)fromFolder;
    (void)from;
    (void)toFolder;
    (void)to;
    (void)flags;
    /* As with link, it is refused whatever the folders or flags. */
    errno = EPERM;
    return -1;
}
