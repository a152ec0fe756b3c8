/* Interleaved wall-time comparison of two commands:
 *   abtime RUNS -- COMMAND_A ARGS... -- COMMAND_B ARGS...
 * Runs A and B alternately RUNS times each, every run in a new session (no
 * controlling terminal) with standard input and output on /dev/null, and
 * prints the median wall time of each in microseconds and their ratio. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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
    fprintf(stderr, "usage: abtime RUNS -- A... -- B...\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  char **a = argv + 3, **b = NULL;
  for (int i = 3; i < argc; i++) {
    if (strcmp(argv[i], "--") == 0) { argv[i] = NULL; b = argv + i + 1; break; }
  }
  if (b == NULL || runs < 1) return 2;
  double *ta = calloc(runs, sizeof *ta), *tb = calloc(runs, sizeof *tb);
  for (int i = 0; i < 10; i++) { run(a); run(b); }  /* warm-up */
  for (int i = 0; i < runs; i++) {
    if (i % 2 == 0) { ta[i] = run(a); tb[i] = run(b); }
    else { tb[i] = run(b); ta[i] = run(a); }
  }
  qsort(ta, runs, sizeof *ta, compare);
  qsort(tb, runs, sizeof *tb, compare);
  double ma = ta[runs / 2], mb = tb[runs / 2];
  printf("%.0f %.0f %.3f\n", ma, mb, ma / mb);
  return 0;
}
