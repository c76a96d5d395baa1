# An independent implementation of the fair dice derivation (docs/fair-dice.md) with Python's hmac
# and hashlib; writes the expected numbers of tests/data/fair-dice.json. Run from the repository root.
import hmac, hashlib, json, struct
def field(b): return struct.pack('>H', len(b)) + b
def msg(hand, seeds, seq, purpose, block):
    return field(hand.encode()) + b''.join(field(s) for s in seeds) + struct.pack('>I', seq) + field(purpose.encode()) + struct.pack('>I', block)
def derive(key, hand, seeds, seq, purpose, low, high):
    if high <= low: return low
    n = high - low + 1
    limit = 2**32 - (2**32 % n)
    block = 0
    while True:
        mac = hmac.new(key, msg(hand, seeds, seq, purpose, block), hashlib.sha256).digest()
        for i in range(0, 32, 4):
            w = struct.unpack('>I', mac[i:i+4])[0]
            if w < limit: return low + w % n
        block += 1
cases = []
keys = [bytes(range(32)), hashlib.sha256(b'ludo').digest()]
seedsets = [[b'',b'',b'',b''], [bytes.fromhex('a1b2c3d4'*8), b'', bytes.fromhex('00ff'*16), b'\x07']]
hands = ['00000000-0000-4000-8000-000000000000', 'c0ffee00-1234-4abc-9def-0123456789ab']
draw_ranges = [(1,'n_all',1,6),(1,'n_even',1,3),(1,'n_odd',1,3),(2,'n_all',1,5),(2,'n_even',1,2),(0,'turbo_list/0',1,6),(0,'shuffle/2/7',0,7),(9,'bonus',1,6),(4294967295,'n_all',1,6),(3,'wide',-2**30,2**30)]
for k in keys:
  for ss in seedsets:
    for h in hands[: (2 if k==keys[0] else 1)]:
      for seq,p,lo,hi in draw_ranges:
        cases.append({'ServerSeed':k.hex(),'HandId':h,'PlayerSeeds':[s.hex() for s in ss],'Seq':seq,'Purpose':p,'Low':lo,'High':hi,'Value':derive(k,h,ss,seq,p,lo,hi)})
# a case where the first word is rejected: search a purpose whose first word is >= limit for n=2^31+1
n=2**31+1; limit=2**32-(2**32%n)
k=keys[0]; ss=seedsets[0]; h=hands[0]
for i in range(10000):
    p='reject/%d'%i
    mac=hmac.new(k,msg(h,ss,5,p,0),hashlib.sha256).digest()
    if struct.unpack('>I',mac[:4])[0]>=limit:
        cases.append({'ServerSeed':k.hex(),'HandId':h,'PlayerSeeds':[s.hex() for s in ss],'Seq':5,'Purpose':p,'Low':-2**30,'High':2**30,'Value':derive(k,h,ss,5,p,-2**30,2**30),'FirstWordRejected':True})
        break
out={'Commitments':[{'ServerSeed':k.hex(),'SeedHash':hashlib.sha256(k).hexdigest()} for k in keys],'Draws':cases}
json.dump(out, open('tests/data/fair-dice.json','w'), indent=1)
print(len(cases), cases[-1])

# A short game's record as GET /fair/<HandId> serves it, and the same with one number changed (the
# roll follows the changed number, as a server lying about its draw would send it).
key = hashlib.sha256(b'ludo hand').digest()
hand = '9b2e4c1a-7f3d-4e5b-a6c8-1d2e3f405162'
seeds = [bytes.fromhex('5eed0001' * 8), b'', bytes.fromhex('5eed0003' * 8), b'']
draws, rolls = [], []
for seq in range(1, 13):
    nall = derive(key, hand, seeds, seq, 'n_all', 1, 6)
    neven = derive(key, hand, seeds, seq, 'n_even', 1, 3)
    nodd = derive(key, hand, seeds, seq, 'n_odd', 1, 3)
    draws += [{'Seq': seq, 'Purpose': 'n_all', 'Low': 1, 'High': 6, 'Value': nall},
              {'Seq': seq, 'Purpose': 'n_even', 'Low': 1, 'High': 3, 'Value': neven},
              {'Seq': seq, 'Purpose': 'n_odd', 'Low': 1, 'High': 3, 'Value': nodd}]
    rolls.append({'Seq': seq, 'Pos': 0 if seq % 2 else 2, 'Number': 2 * neven if seq == 5 else nall})
record = {'HandId': hand, 'SeedHash': hashlib.sha256(key).hexdigest(), 'ServerSeed': key.hex(),
          'PlayerSeeds': [s.hex() for s in seeds], 'Draws': draws, 'Rolls': rolls}
json.dump(record, open('tests/data/fair-hand.json', 'w'), indent=1)
changed = json.loads(json.dumps(record))
d = changed['Draws'][9]  # turn 4, n_all
d['Value'] = d['Value'] % 6 + 1
changed['Rolls'][3]['Number'] = d['Value']
json.dump(changed, open('tests/data/fair-hand-tampered.json', 'w'), indent=1)
