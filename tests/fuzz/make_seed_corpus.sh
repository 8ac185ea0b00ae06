#!/bin/sh
# Writes a seed corpus for fuzz-jet-reader: small databases from zolvek-mkdb in every form it
# writes, plus the real Jet files from the shared test data folder (when present).
# usage: make_seed_corpus.sh ZOLVEK_MKDB OUTPUT_DIR [SHARED_TESTDATA_DIR]
set -eu
mkdb=$1
out=$2
shared=${3:-}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

long=$(printf 'Uzun ürün adı %.0s' $(seq 1 400))
cat > "$work/products.csv" <<CSV
barkod;urun;satis
0000000000007;Çay 500 g;12.50
ABC-12;"Süt ""tam"" yağlı";0.5
abc-12;;
x'y;Şeker;-3
CSV
# Names up to Text(255): Access 97 rows longer than 256 bytes carry a jump table.
cp "$work/products.csv" "$work/long.csv"
printf '0000000000011;%s;1\n' "$(printf 'ş%.0s' $(seq 1 255))" >> "$work/long.csv"
printf 'barkod;urun;satis\n4000000000001;Crème brûlée Ærø;3.20\n4000000000002;;\n' > "$work/western.csv"
# Memo names long enough for one and for several long-value pages.
cp "$work/products.csv" "$work/memo.csv"
printf '0000000000009;%s;1000000\n0000000000010;%s%s;2\n' "$long" "$long" "$long" >> "$work/memo.csv"

n=0
for options in "" "--encode" "--compress-text" "--name-type memo" "--name-type memo --compress-text" \
               "--price-type double" "--price-type text" "--password password" "--password password --encode" \
               "--index none"; do
    n=$((n + 1))
    csv=$work/products.csv
    case $options in *memo*) csv=$work/memo.csv ;; esac
    # shellcheck disable=SC2086
    "$mkdb" $options "$csv" "$out/written-$n.mdb"
    # shellcheck disable=SC2086
    "$mkdb" $options --generate 40 "$out/generated-$n.mdb"
done

# The same forms in Access 97 files (compressed text is Jet 4.0's alone), and both code pages.
for options in "" "--encode" "--name-type memo" "--price-type double" "--price-type text" \
               "--password password --encode" "long" "--codepage 1252"; do
    n=$((n + 1))
    csv=$work/products.csv
    case $options in
        *memo*) csv=$work/memo.csv ;;
        long) csv=$work/long.csv; options= ;;
        *1252*) csv=$work/western.csv ;;
    esac
    # shellcheck disable=SC2086
    "$mkdb" --format jet3 $options "$csv" "$out/written-jet3-$n.mdb"
    # shellcheck disable=SC2086
    "$mkdb" --format jet3 $options --generate 40 "$out/generated-jet3-$n.mdb"
done

# Every index kind and number barkod (generated barcodes have known keys and fit a Long).
for options in "--index unique" "--index primary" "--barcode-type long" "--barcode-type double"; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    "$mkdb" $options --generate 40 "$out/generated-$n.mdb"
done

# Access 2007-2019 files, in clear and encrypted (agile AES-256) under the password the target gives.
for options in "" "--password password" "--name-type memo --password password" "--compress-text" \
               "--price-type text --password password"; do
    n=$((n + 1))
    csv=$work/products.csv
    case $options in *memo*) csv=$work/memo.csv ;; esac
    # shellcheck disable=SC2086
    "$mkdb" --format accdb $options "$csv" "$out/written-accdb-$n.accdb"
    # shellcheck disable=SC2086
    "$mkdb" --format accdb $options --generate 40 "$out/generated-accdb-$n.accdb"
done

# A table whose index needs node pages, and copies of it with one index page damaged each way.
"$mkdb" --generate 3000 "$work/big.mdb"
cp "$work/big.mdb" "$out/indexed-3000.mdb"
page_size=4096
pages=$(( $(wc -c < "$work/big.mdb") / page_size ))
byte_at() {
    dd if="$1" bs=1 skip="$2" count=1 2>/dev/null | od -An -tu1 | tr -d ' '
}
# put FILE OFFSET: writes standard input over the file at OFFSET.
put() {
    dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}
le32() {
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
# copy FILE FROM TO: page FROM written over page TO, as a torn write or a stale cache leaves it.
copy_page() {
    dd if="$1" bs=$page_size skip="$2" count=1 2>/dev/null | dd of="$1" bs=$page_size seek="$3" conv=notrunc 2>/dev/null
}
index_pages=
p=1
while [ "$p" -lt "$pages" ]; do
    type=$(byte_at "$work/big.mdb" $((p * page_size)))
    if [ "$type" = 3 ] || [ "$type" = 4 ]; then
        index_pages="$index_pages $p"
        at=$((p * page_size))
        for damage in type loop mask prefix owner child truncated; do
            f=$out/index-$p-$damage.mdb
            cp "$work/big.mdb" "$f"
            case $damage in
            type) printf '\001' | put "$f" "$at" ;;
            loop) le32 "$p" | put "$f" $((at + 16)) ;;
            mask) head -c 453 /dev/zero | tr '\0' '\377' | put "$f" $((at + 27)) ;;
            prefix) printf '\377\377' | put "$f" $((at + 24)) ;;
            owner) le32 0 | put "$f" $((at + 4)) ;;
            child) head -c 64 /dev/zero | tr '\0' '\377' | put "$f" $((at + 480)) ;;
            truncated) head -c $((at + 700)) "$work/big.mdb" > "$f" ;;
            esac
        done
    fi
    p=$((p + 1))
done

# Stale copies: each index page written over every other index page of the table (same kind
# and owner), the root replaced by each leaf among them.
for from in $index_pages; do
    for to in $index_pages; do
        if [ "$from" != "$to" ]; then
            f=$out/stale-$from-over-$to.mdb
            cp "$work/big.mdb" "$f"
            copy_page "$f" "$from" "$to"
        fi
    done
done

if [ -n "$shared" ] && [ -d "$shared" ]; then
    for f in "$shared"/*.mdb; do
        cp "$f" "$out/real-$(basename "$f")"
    done
    # The Access 2007 and later files beside them (every encryption scheme among them).
    for f in "$shared"/../accdb/*.accdb; do
        [ -f "$f" ] && cp "$f" "$out/real-$(basename "$f")"
    done
fi
