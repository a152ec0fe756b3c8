/* Interleaved wall-time comparison of two or more commands:
 *   abtime RUNS -- COMMAND_A ARGS... -- COMMAND_B ARGS... [-- COMMAND_C ...]
 * Runs each command RUNS times, one of each in turn, the first of each
 * round a different one, every run in a new session (no controlling
 * terminal) with standard input and output on /dev/null, and prints the
 * median wall time of each in microseconds, in the order given. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMostCommands = 8 };

static double run(char **argv) {
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    execv(argv[0], argv);
    _exit(127);
  }
  int status;
  waitpid(child, &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &end);
  return (end.tv_sec - start.tv_sec) * 1e6 + (end.tv_nsec - start.tv_nsec) / 1e3;
}

static int compare(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char **argv) {
  if (argc < 5 || strcmp(argv[2], "--") != 0) {
    fprintf(stderr, "usage: abtime RUNS -- A... -- B... [-- C...]\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  char **commands[kMostCommands];
  int count = 0;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--") != 0) continue;
    argv[i] = NULL;
    if (count == kMostCommands || i + 1 == argc) return 2;
    commands[count++] = argv + i + 1;
  }
  if (count < 2 || runs < 1) return 2;
  double *times[kMostCommands];
  for (int c = 0; c < count; c++) times[c] = calloc(runs, sizeof *times[c]);
  for (int i = 0; i < 10; i++) {  /* warm-up */
    for (int c = 0; c < count; c++) run(commands[c]);
  }
  for (int i = 0; i < runs; i++) {
    for (int k = 0; k < count; k++) {
      int c = (i + k) % count;
      times[c][i] = run(commands[c]);
    }
  }
  for (int c = 0; c < count; c++) {
    qsort(times[c], runs, sizeof *times[c], compare);
    printf(c + 1 < count ? "%.0f " : "%.0f\n", times[c][runs / 2]);
  }
  return 0;
}
