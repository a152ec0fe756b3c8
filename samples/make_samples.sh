#!/bin/sh
# Writes the sample files that ship with hdrvue, byte by byte, into the
# directory given (this script's own directory by default):
#   orders.dbf  a table of the dBase III family that hdrvue reports as
#               FoxBase+ (its header's last byte is the terminator 0x0D):
#               3 fields, 2 records, last updated 2024-03-07
#   orders.ntx  a Clipper index on ORDERS->CUSTOMER
set -eu
dir=${1:-$(dirname "$0")}

# Table header: signature 03, date 124-03-07 (2024), 2 records,
# header length 129 (0x81) = 32 x 3 + 33 with the terminator as its last
# byte, record length 34 (0x22) = the deletion flag + 6 + 20 + 7.
{
  printf '\003\174\003\007\002\000\000\000\201\000\042\000'
  printf '\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000'
  # Field descriptors: name (11 bytes), type, 4 reserved, length, decimals, 14 reserved.
  printf 'ORDER_NO\000\000\000N\000\000\000\000\006\000'
  printf '\000\000\000\000\000\000\000\000\000\000\000\000\000\000'
  printf 'CUSTOMER\000\000\000C\000\000\000\000\024\000'
  printf '\000\000\000\000\000\000\000\000\000\000\000\000\000\000'
  printf 'AMOUNT\000\000\000\000\000N\000\000\000\000\007\002'
  printf '\000\000\000\000\000\000\000\000\000\000\000\000\000\000'
  printf '\015'
  # Records: a deletion flag, then the fields.
  printf ' %6s%-20s%7s' 1001 'Smith & Sons' 149.50
  printf ' %6s%-20s%7s' 1002 'Jones Ltd' 12.00
  printf '\032'
} > "$dir/orders.dbf"

# Clipper index header: the key expression at offset 22, zero padded.
{
  printf '\006\000\001\000\000\004\000\000\000\000\000\000\000\000\000\000\024\000\012\000\000\000'
  printf 'ORDERS->CUSTOMER'
  head -c 1002 /dev/zero
} > "$dir/orders.ntx"
