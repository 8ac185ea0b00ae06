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
               "--price-type double" "--price-type text" "--password password" "--password password --encode"; do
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

if [ -n "$shared" ] && [ -d "$shared" ]; then
    for f in "$shared"/*.mdb; do
        cp "$f" "$out/real-$(basename "$f")"
    done
fi
