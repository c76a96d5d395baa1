#!/usr/bin/env python3
# Writes the seed corpora: wire examples of each decoder the targets reach, prefixed by the mode byte.
# Run from tools/fuzz; needs the openssl command for the sealed seeds (test key of FuzzCommon.h).
import json, os, subprocess, base64, shutil
KEY=b"fuzz-test-key-0123456789abcdefgh"; IV=b"fuzz-test-iv-16b"
def enc(t):
    out=subprocess.run(["openssl","enc","-aes-256-cbc","-K",KEY.hex(),"-iv",IV.hex(),"-nosalt"],input=t.encode(),capture_output=True,check=True).stdout
    return base64.b64encode(out).decode()
def J(o): return json.dumps(o,separators=(",",":"))
def emit(target, seeds):
    d=f"corpus/{target}"; shutil.rmtree(d,ignore_errors=True); os.makedirs(d)
    for i,(mode,body) in enumerate(seeds):
        b=body if isinstance(body,bytes) else body.encode()
        open(f"{d}/seed-{i:03d}",'wb').write(bytes([mode])+b)
room={"Msg":"ok","LobbyId":"L1","RoomId":"R1"}
table={"LobbyName":"Classic","RoomName":"Room 1","MaxPlayer":4,"gameType":"Classic","gameMode":"Online","pinColor":"Red","BetAmount":10.0,"WinAmount":18.0,"IsJoinRoom":True,"PlayerTTL":30,"RoomTTL":600,"Plugin":"ludo","LobbyId":"L1","RoomId":"R1","TableCharge":"10%","TId":"T1"}
profile={"Guid":"g-1","UserId":"U1","UName":"asha","Coins":125.5,"IsKYC":False,"userType":"Registered","LobbyGames":{}}
contact={"Email":"help@example.test","Phone":"000"}
env={"Type":"RPC","RoomId":"","LobbyId":"","Method":"getprofile","Message":"","Data":{"UserId":"U1","Guid":"g-1"},"Status":True,"ActionCode":0}
env_text=dict(env,Data=J(room),Type="EVENT",Method="OnJoinRoom")
env_list=dict(env,Data=[{"LobbyId":"L1","Name":"Classic"}],Type="GLOBAL")
bcast={"Method":"chat","Data":{"Text":"hi"}}
client=[]
# hub frames
frames=[{},{"C":"d-1,0|a,0","S":1,"M":[]},{"C":"d-1,1","M":[{"H":"Event","M":"EventResponse","A":[J(env)]}]},
 {"C":"d-1,2","G":"tok","M":[{"H":"Event","M":"OnRequestEvent","A":[env_text],"S":{"k":"v"}}]},
 {"I":"0","R":None},{"I":0,"R":{"x":1}},{"I":"1","E":"boom","H":True,"D":{"code":7}},{"I":"P|0","R":{"I":"0","D":50}},
 {"C":"d-1,3","T":1,"D":1,"L":2000,"M":[1,"x",{"H":"Event"}]},{"C":"d-1,4","M":[{"H":"Event","M":"PublicBroadcast","A":[J(bcast)]}]}]
client+= [(0,J(f)) for f in frames]
client+= [(0,"not json"),(0,"[1,2]")]
neg={"Url":"/signalr","ConnectionToken":"abc==","ConnectionId":"c-1","KeepAliveTimeout":20.0,"DisconnectTimeout":30.0,"ConnectionTimeout":110.0,"TryWebSockets":True,"ProtocolVersion":"1.5","TransportConnectTimeout":5.0,"LongPollDelay":0.0}
client+= [(1,J(neg)),(1,J(dict(neg,KeepAliveTimeout=None))),(1,J(dict(neg,DisconnectTimeout=-1))),(1,J({"Url":"/s"}))]
recs=[env,env_text,env_list,bcast,room,table,profile,contact,[room,room],[table],[profile],{"Type":7,"Data":"{\"a\":[1,2,{}]}"}]
client+= [(2,J(r)) for r in recs]
client+= [(3,enc(J(r))) for r in [env,env_text,table,profile]] + [(3,"AAAA"),(3,enc("not json"))]
game={"gameMode":"Online","RoomName":"Room 1","LobbyId":"L1","RoomId":"R1"}
rests=[{"Method":"currentgame","Status":True,"ActionCode":0,"Message":"","Data":game},
 {"Method":"x","Status":True,"Data":J(game)},{"Method":"live","Status":True,"Data":[{"TId":"T1","Name":"Cup"}]},
 {"Method":"x","Status":False,"Message":"Unknown user or Guid","Data":None}]
client+= [(4,J(r)) for r in rests] + [(4,J({"Data":enc(J(r))})) for r in rests[:2]]
emit("ludo-fuzz-client",client)
server=[]
inv=lambda m,a,i: J({"H":"event","M":m,"A":a,"I":i})
server+= [(0,inv("OnRequestEvent",[enc(J(env))],"0")),(0,inv("JoinRoom",[enc(J(table))],1)),(0,inv("LeaveRoom",[enc(J(room))],"2")),
 (0,inv("PublicBroadcast",[enc(J(bcast))],"3")),(0,J({"H":"Other","M":"X","A":[],"I":"4"})),(0,J({"H":"event","M":"OnRequestEvent","A":["x"],"I":"5","S":{"a":1}})),(0,"{}"),(0,"garbage")]
for i,(m,p) in enumerate([("ConnectUser",{"UserId":"U1","UserToken":"t","IpAddress":"","DeviceId":"d"}),("JoinRoom",table),("ReJoinRoom",room),("LeaveRoom",room),("PublicBroadcast",bcast),("OnRequestEvent",env),("OnGlobalEvent",dict(env,Type="GLOBAL")),("OnRequestEvent",dict(env,Type="EVENT",Method="OnRoll",Data={"Dice":6}))]):
    names=["ConnectUser","JoinRoom","ReJoinRoom","LeaveRoom","PublicBroadcast","OnRequestEvent","OnGlobalEvent"]
    server.append((1,bytes([names.index(m)])+J(p).encode()))
for meth in ["getcontactusdata","getonlineplayers","currentgame","getprofile","getusercoinbalanceguid","n_logout","nosuch"]:
    server.append((2,J(dict(env,Method=meth))))
server.append((2,J(dict(env,Method="getprofile",Data=J({"UserId":"U1","Guid":"g"})))))
forms=[b"\x80Data="+enc(J(dict(env,Type="API",Method="getonlineplayers"))).replace("+","%2B").replace("/","%2F").replace("=","%3D").encode(),
 b"\x80a=1&b=two+words&c=%41%42&d=&e", b"\x81a=1&b=%E2%82%AC", b"\x02Data=x", b"\x80%zz=1&&=", b"\x82--b\r\nContent-Disposition: form-data; name=\"Data\"\r\n\r\nx\r\n--b--\r\n"]
server+= [(3,f) for f in forms]
server+= [(4,J(dict(env,Type="API",Method=m,Data={"UserId":"U1","Guid":"g"}))) for m in ["getonlineplayers","getcontactusdata","currentgame","nosuch"]] + [(4,"not json"),(4,"[]")]
emit("ludo-fuzz-server",server)
# The online table: every real table event and broadcast of tests/data, alone and after a turn, and a
# short game of turn, roll, choice and move lines.
tabledata=sorted(f for f in os.listdir("../../tests/data") if f.startswith("event-"))
def load(f): return json.load(open(f"../../tests/data/{f}"))
def line(o): return ("B" if "Type" not in o else "")+J(o)
def ev(m,d): return {"Type":"EVENT","RoomId":"R1","LobbyId":"L1","Method":str(m),"Data":d,"Status":True,"ActionCode":0}
turn=ev(7,{"UserId":"U1","Pos":0,"TableActionTime":10,"ActionTime":10,"DiceNumber":6,"SetTimer":True})
table=[]
for f in tabledata:
    o=load(f); o["RoomId"]="R1"
    table.append((0,line(o)))
    table.append((0,J(turn)+"\n"+line(o)))
game=[turn,ev(14,{"UserId":"U1","Pos":0,"TableActionTime":10,"ActionTime":10,"DiceNumber":6}),
 ev(109,{"UserId":"U1","Index":0,"DiceNumber":6,"FromPos":-1,"ToPos":0}),
 ev(7,{"UserId":"U2","Pos":2,"TableActionTime":10,"ActionTime":10,"DiceNumber":0,"SetTimer":True}),
 ev(108,{"UserId":"U2","Pos":2,"DiceNumber":6}),ev(109,{"UserId":"U2","Index":1,"DiceNumber":6,"FromPos":-1,"ToPos":0}),
 ev(23,[{"UserId":"U1","Pos":0,"PawnData":[{"Index":0,"Position":12}]},{"UserId":"U2","Pos":2,"PawnData":[{"Index":1,"Position":51}]}]),
 ev(109,{"UserId":"U2","Index":1,"DiceNumber":3,"FromPos":51,"ToPos":54}),ev(111,{"UserId":"U2","Pos":2})]
table.append((0,"\n".join(J(e) for e in game)))
emit("ludo-fuzz-table",table)
# The referee's gate: a game of two seeded by the first two bytes, then events, one a line:
# who (low bits; 0x80 keeps the data's own UserId, the rest is seconds after), code index, data.
def gate_ev(who,code,data): return bytes([who,code])+(J(data).encode() if not isinstance(data,str) else data.encode())
games=[]
for mode in range(7):
    lines=[gate_ev(0,0,{}),gate_ev(1,0,{}),gate_ev(4*8,1,{"DiceNumber":"6"}),gate_ev(4*2,2,{"Index":"0","DiceNumber":"6"}),
           gate_ev(1,1,{"DiceNumber":"3"}),gate_ev(0x80,1,{"UserId":"u2","DiceNumber":"4"}),gate_ev(0,5,{"EOCost":"1"}),
           gate_ev(0,6,{"NumberType":"EVEN"}),gate_ev(0,6,{"NumberType":"ODD"}),gate_ev(1,8,{"IsDiceAuto":"True"}),
           gate_ev(0,2,{"Index":"7","DiceNumber":"2"}),gate_ev(2,4,{}),gate_ev(0,9,{}),gate_ev(1,10,{}),gate_ev(0,11,"not json"),gate_ev(4*20,3,{})]
    games.append((0,bytes([mode*37+1,mode])+b"\n".join(lines)))
chats=[(1,"hello"),(1,"<img src=x onerror=alert(1)>"),(1,"a\u0000b\u202ec\r\n"+"x"*300),(1,"&amp;&lt;"),(1,"\U0001F600"*150)]
emojis=[(2,'"Tea"'),(2,'4'),(2,'12'),(2,'"9"'),(2,'-1'),(2,'"Smile "'),(2,'1.5'),(2,'null')]
emit("ludo-fuzz-referee",games+chats+emojis)
