#!/usr/bin/python3
"""Another user's listener at an office pipe's path.

foreign_listener.py PATH MODE [LISTEN_UID | stale]

Binds a Unix socket at PATH as the calling user and sets its MODE (octal). With LISTEN_UID
it then switches to that uid before listening, so that the socket's owner and the peer
differ; with "stale" it ends without listening, leaving the socket behind. Prints "ready",
then "connection" for every connection accepted and "bytes N" for every read, until ended.
"""
import os
import select
import socket
import sys

path, mode = sys.argv[1], int(sys.argv[2], 8)
option = sys.argv[3] if len(sys.argv) > 3 else None
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
os.chmod(path, mode)
if option == "stale":
    print("ready", flush=True)
    os._exit(0)
if option is not None:
    uid = int(option)
    os.setgroups([])
    os.setgid(uid)
    os.setuid(uid)
server.listen(16)
print("ready", flush=True)
peers = [server]
while True:
    readable, _, _ = select.select(peers, [], [])
    for s in readable:
        if s is server:
            peer, _ = server.accept()
            peers.append(peer)
            print("connection", flush=True)
        else:
            data = s.recv(65536)
            if data:
                print("bytes", len(data), flush=True)
            else:
                peers.remove(s)
                s.close()
