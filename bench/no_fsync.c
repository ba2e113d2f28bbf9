/* Preloaded into the command line by bench/run-output-costs: fsync and fdatasync do nothing, so
 * the same conversion is timed with and without its flushes to the disk. */
int fsync(int descriptor) {
    (void)descriptor;
    return 0;
}

int fdatasync(int descriptor) {
    (void)descriptor;
    return 0;
}
