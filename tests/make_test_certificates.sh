#!/usr/bin/env bash
# Makes a test certificate authority and a server certificate it signs with
# Debian's openssl, in an existing folder: ca.pem, server.pem, server.key, and
# openssl's own words in openssl.log.
#   make_test_certificates.sh DIR SERVER_NAMES
# SERVER_NAMES is an openssl subjectAltName value: "DNS:localhost,IP:127.0.0.1".
set -euo pipefail
dir=${1:?folder}
names=${2:?server names}
cd "$dir"
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\n' "$names" >server.ext
# RSA: Wine's crypt32 now and then refuses a sound ECDSA signature of a test
# certificate ("the certificate's signature is not valid").
key=(-newkey rsa:2048 -nodes)
{
  openssl req -x509 "${key[@]}" -keyout ca.key -out ca.pem -days 2 -subj '/CN=jichuan test authority'
  openssl req "${key[@]}" -keyout server.key -out server.csr -subj '/CN=jichuan test'
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem
} >>openssl.log 2>&1
