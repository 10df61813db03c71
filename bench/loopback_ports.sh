# Sourced by the benchmark scripts whose runs make tens of thousands of loopback transfers.
#
# On loopback the server's finished data connections wait out TIME_WAIT on this machine, in the
# port range the client connects from too. Tens of thousands of transfers fill that range, and
# then both sides spend their time searching for free ports, which a server across the network
# does not cost its clients. Where it may (as root), widen_loopback_ports widens the range and
# caps TIME_WAIT; restore_loopback_ports (call it from the script's exit trap) puts both back.
# Otherwise the figures include that search, and a note says so.
loopback_ports=/proc/sys/net/ipv4/ip_local_port_range loopback_tw=/proc/sys/net/ipv4/tcp_max_tw_buckets
saved_loopback_ports=$(cat "$loopback_ports") saved_loopback_tw=$(cat "$loopback_tw") loopback_widened=0

widen_loopback_ports() {
  if (echo "1024 65535" > "$loopback_ports" && echo 16384 > "$loopback_tw") 2>/dev/null; then
    loopback_widened=1
  else
    echo "$saved_loopback_ports" > "$loopback_ports" 2>/dev/null || true
    echo "note: the loopback port range stays as it is ($(cat "$loopback_ports")); large first starts" \
         "then measure the kernel's search for free ports as much as the transfers" >&2
  fi
}

restore_loopback_ports() {
  if ((loopback_widened)); then
    echo "$saved_loopback_ports" > "$loopback_ports"
    echo "$saved_loopback_tw" > "$loopback_tw"
  fi
}
