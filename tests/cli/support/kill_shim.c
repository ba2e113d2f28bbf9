/* A library the commit tests preload into the command line: it stops the process with SIGKILL
 * at a chosen moment of a picture's commit, as a power cut or a killed process would, with no
 * hook in the program itself. VELLUMAR_KILL_AFTER names the moment:
 *   "link:K"   just after the K-th successful link() (a file given its second name: a backup
 *              placed, a target kept aside)
 *   "rename:K" just after the K-th successful rename() (a new content moved into its target)
 *   "folder-flush" just before a folder is flushed (every move done, nothing removed yet). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int Calls(const char* name) {
    static int links;
    static int renames;
    return strcmp(name, "link") == 0 ? ++links : ++renames;
}

/* True when the moment names the K-th call of `name`, this one. */
static int IsMoment(const char* name) {
    const char* moment = getenv("VELLUMAR_KILL_AFTER");
    const size_t length = strlen(name);
    const int call = Calls(name);
    if (moment == NULL || strncmp(moment, name, length) != 0 || moment[length] != ':') return 0;
    return atoi(moment + length + 1) == call;
}

int link(const char* from, const char* to) {
    int (*next)(const char*, const char*) =
        (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "link");
    const int result = next(from, to);
    if (result == 0 && IsMoment("link")) raise(SIGKILL);
    return result;
}

int rename(const char* from, const char* to) {
    int (*next)(const char*, const char*) =
        (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    const int result = next(from, to);
    if (result == 0 && IsMoment("rename")) raise(SIGKILL);
    return result;
}

int fsync(int descriptor) {
    int (*next)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    const char* moment = getenv("VELLUMAR_KILL_AFTER");
    struct stat status;
    if (moment != NULL && strcmp(moment, "folder-flush") == 0 && fstat(descriptor, &status) == 0 &&
        S_ISDIR(status.st_mode)) {
        raise(SIGKILL);
    }
    return next(descriptor);
}
