/* The floor for hdrvue's cost: a static C program that reads the same
 * header and prints the same table report with printf, and nothing else
 * (no terminal, no checks beyond the signature). Built by bench/run.sh. */
#include <stdio.h>

/* Holds the largest header a two-byte length can state, so the second read always fits. */
static unsigned char header[65535];

int main(int argc, char **argv) {
  static const char *months[] = {"January", "February", "March",     "April",   "May",
                                 "June",    "July",     "August",    "September",
                                 "October", "November", "December"};
  if (argc < 2) return 1;
  FILE *f = fopen(argv[1], "rb");
  if (f == NULL) return 1;
  fread(header, 1, 10, f);
  if (header[0] != 3 && header[0] != 0x83) return 1;
  /* Low byte first: bytes 0x61 and 0x00 give 97. */
  unsigned h = header[8] | header[9] << 8;
  fseek(f, 0, SEEK_SET);
  fread(header, 1, h, f);
  /* The byte counts years from 1900, except that values below 80 count from 2000: 95 gives 1995,
     124 and 24 both give 2024. */
  unsigned year = header[1] >= 100 ? 1900 + header[1] : header[1] >= 80 ? 1900 + header[1] : 2000 + header[1];
  unsigned records = header[4] | header[5] << 8 | header[6] << 16 | (unsigned)header[7] << 24;
  unsigned n = 0;
  /* Descriptors are 32 bytes each, after the 32-byte prologue. Without an 0x0D the header length
     ends the count: 97 gives two. */
  for (unsigned o = 32; o + 32 < h && header[o] != 0x0D; o += 32) n++;
  const char *dialect = h > 0 && header[h - 1] == 0x0D ? "FoxBase+" : "dBase III";
  printf("\nDate of last update : %s %d, %u", header[2] >= 1 && header[2] <= 12 ? months[header[2] - 1] : "Month", header[3], year);
  printf("\nNumber of records   : %u", records);
  printf("\nHeader length       : %u bytes.", h);
  printf("\nRecord length       : %u bytes.", header[10] | header[11] << 8);
  printf("\nNumber of fields    : %u\n\n", n);
  printf("Field Name   Field Type  Length      Decimals\n");
  printf("---------------------------------------------\n");
  for (unsigned k = 1; k <= n; k++) {
    unsigned char *d = header + 32 * k;
    char name[11] = {0}, type[2] = {(char)d[11], 0};
    /* Stops at a zero byte or after ten characters, so the eleventh byte of the name stays zero. */
    for (int i = 0; i < 10 && d[i]; i++) name[i] = (char)d[i];
    unsigned length = d[16], decimals = d[17];
    /* A character field's decimals byte serves as the high byte of its length: 44 with decimals 1
       becomes 300. */
    if (type[0] == 'C' && decimals) { length |= decimals << 8; decimals = 0; dialect = "Clipper"; }
    printf("%-10s       %1s      %5u          %2u\n", name, type, length, decimals);
  }
  printf("\nDialect             : %s\n", dialect);
  fclose(f);
  return 0;
}
