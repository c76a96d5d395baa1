'use strict';
// Drives ludo-server with the reference SignalR JavaScript client (jQuery flavour) inside jsdom.
//   node peer.js --url http://127.0.0.1:PORT//signalr --transport webSockets|longPolling --scenario rooms|reconnect
// Environment: LUDO_HUB_KEY (key text), LUDO_HUB_IV (32 hex digits), LUDO_USER_ID/LUDO_USER_TOKEN and,
// for the reconnect scenario, LUDO_PEER_ID/LUDO_PEER_TOKEN. LUDO_JS_LOG=1 shows the client's log.
// Prints one JSON line with what was observed; the exit code says whether every check held.

const crypto = require('crypto');
const fs = require('fs');
const { JSDOM } = require('jsdom');

function argument(name, fallback) {
    const i = process.argv.indexOf('--' + name);
    return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const url = argument('url');
const transport = argument('transport', 'webSockets');
const scenario = argument('scenario', 'rooms');
const key = Buffer.from(process.env.LUDO_HUB_KEY || '', 'utf8');
const iv = Buffer.from(process.env.LUDO_HUB_IV || '', 'hex');
if (!url || ![16, 24, 32].includes(key.length) || iv.length !== 16) {
    console.error('usage: --url URL with LUDO_HUB_KEY and LUDO_HUB_IV set');
    process.exit(2);
}

const encrypt = (text) => {
    const cipher = crypto.createCipheriv(`aes-${key.length * 8}-cbc`, key, iv);
    return Buffer.concat([cipher.update(text, 'utf8'), cipher.final()]).toString('base64');
};
const decrypt = (text) => {
    const decipher = crypto.createDecipheriv(`aes-${key.length * 8}-cbc`, key, iv);
    return JSON.parse(Buffer.concat([decipher.update(Buffer.from(text, 'base64')), decipher.final()]).toString('utf8'));
};

const origin = new URL(url).origin;
const dom = new JSDOM('<!doctype html><html><body></body></html>', { url: origin + '/', runScripts: 'outside-only' });
const window = dom.window;
window.jQuery = require('jquery')(window);
window.eval(fs.readFileSync(require.resolve('signalr/jquery.signalR.js'), 'utf8'));
const $ = window.jQuery;

const observed = { transport, scenario, checks: [] };
function check(condition, what) {
    observed.checks.push({ what, ok: !!condition });
    if (!condition)
        throw new Error('check failed: ' + what);
}
const settle = (deferred) => new Promise((resolve, reject) => deferred.done(resolve).fail(reject));
function within(seconds, promise, what) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error('timed out: ' + what)), seconds * 1000);
    });
    return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// One client: a hub connection, its proxy for "event", and the decrypted client-method calls it got.
function makeClient(name) {
    const connection = $.hubConnection(url, { useDefaultPath: false });
    connection.logging = !!process.env.LUDO_JS_LOG;
    const proxy = connection.createHubProxy('event');
    const client = { name, connection, proxy, calls: [], waiters: [], events: [] };
    const methods = ['EventResponse', 'GlobalEventResponse', 'OnPublicBroadcast', 'OnConnectUser',
        'OnConnectUserFailed', 'OnRoomJoined', 'OnRoomJoinFailed', 'OnSwitchRoom', 'OnLeaveRoom'];
    for (const method of methods) {
        proxy.on(method, (argument) => {
            const call = { method, data: decrypt(argument) };
            client.calls.push(call);
            for (const waiter of client.waiters.slice())
                if (waiter.method === method && waiter.accept(call.data)) {
                    client.waiters.splice(client.waiters.indexOf(waiter), 1);
                    waiter.resolve(call.data);
                }
        });
    }
    for (const event of ['reconnecting', 'reconnected', 'disconnected'])
        connection[event](() => client.events.push(event));
    client.next = (method, accept = () => true) => new Promise((resolve) => {
        client.waiters.push({ method, accept, resolve });
    });
    client.send = (method, payload) => settle(proxy.invoke(method, encrypt(JSON.stringify(payload))));
    return client;
}

async function signIn(client, userId, token) {
    await within(10, settle(client.connection.start({ transport, waitForPageLoad: false })), client.name + ' start');
    check(client.connection.transport.name === transport, client.name + ' runs on ' + transport);
    const answer = client.next('OnConnectUser');
    const result = await within(10, client.send('ConnectUser',
        { UserId: userId, IpAddress: '', Lat: 0, Long: 0, DeviceId: 'node-' + client.name, UserToken: token }),
        client.name + ' ConnectUser result');
    check(result === undefined || result === null, client.name + ' ConnectUser settles with no value');
    const lobby = await within(10, answer, client.name + ' OnConnectUser');
    check(typeof lobby.LobbyId === 'string' && lobby.LobbyId.length > 0, client.name + ' OnConnectUser names a lobby');
}

async function joinRoom(client, roomName) {
    const answer = client.next('OnRoomJoined');
    await client.send('JoinRoom', {
        lobby: 'js-peer', roomName, Plugin: 'LudoPlugin', IsPublicRoom: 'True',
        roomOptions: JSON.stringify({ MaxPlayers: 4, PlayerTtl: 60, EmptyRoomTtl: 60,
            CustomRoomProperties: {}, PlayerProperties: {} }),
        Method: '1'
    });
    const room = await within(10, answer, client.name + ' OnRoomJoined');
    check(room.RoomId && room.LobbyId, client.name + ' joined a room with ids');
    return room;
}

const broadcast = (client, room, seq, userId) => client.send('PublicBroadcast',
    { RoomId: room.RoomId, LobbyId: room.LobbyId, Method: 'ChatMessage', Data: { UserId: userId, Message: 'm' + seq } });

async function rooms() {
    const me = makeClient('me');
    await signIn(me, process.env.LUDO_USER_ID, process.env.LUDO_USER_TOKEN);
    const room = await joinRoom(me, 'rooms-' + transport);
    const echo = me.next('OnPublicBroadcast');
    await broadcast(me, room, 1, process.env.LUDO_USER_ID);
    const got = await within(10, echo, 'OnPublicBroadcast');
    check(got.RoomId === room.RoomId && got.Method === 'ChatMessage' && got.Data.Message === 'm1',
        'the room broadcast comes back to its sender');
    const left = me.next('OnLeaveRoom');
    await me.send('LeaveRoom', { LobbyId: room.LobbyId, RoomId: room.RoomId });
    const leave = await within(10, left, 'OnLeaveRoom');
    check(leave.RoomId === room.RoomId, 'OnLeaveRoom names the room');
    me.connection.stop();
}

async function reconnect() {
    const me = makeClient('me');
    const peer = makeClient('peer');
    await signIn(me, process.env.LUDO_USER_ID, process.env.LUDO_USER_TOKEN);
    await signIn(peer, process.env.LUDO_PEER_ID, process.env.LUDO_PEER_TOKEN);
    const roomName = 'reconnect-' + Date.now();
    const room = await joinRoom(me, roomName);
    const same = await joinRoom(peer, roomName);
    check(same.RoomId === room.RoomId, 'both clients are in one room');

    // The relay passes the chat record on as it is read: the number travels in the message.
    const seen = () => me.calls.filter((c) => c.method === 'OnPublicBroadcast')
        .map((c) => Number(String(c.data.Data.Message).slice(1)));
    const until = (count) => new Promise((resolve) => {
        const tick = () => (seen().length >= count ? resolve() : setTimeout(tick, 20));
        tick();
    });
    const peerId = process.env.LUDO_PEER_ID;
    for (let seq = 1; seq <= 3; ++seq)
        await broadcast(peer, room, seq, peerId);
    await within(10, until(3), 'live broadcasts');

    // Drop the transport under the client: it reconnects by itself after its reconnect delay, made
    // long enough here that the peer's next messages surely fall into the gap.
    me.connection.reconnectDelay = 4000;
    $.signalR.transports.longPolling.reconnectDelay = 4000;
    const reconnected = new Promise((resolve) => me.connection.reconnected(resolve));
    const reconnecting = new Promise((resolve) => me.connection.reconnecting(resolve));
    if (transport === 'webSockets')
        me.connection.socket.close();
    else
        me.connection.transport.lostConnection(me.connection); // aborts the poll under way
    // What the peer says meanwhile can only reach the client through the server's replay.
    await new Promise((resolve) => setTimeout(resolve, 300));
    for (let seq = 4; seq <= 6; ++seq)
        await broadcast(peer, room, seq, peerId);
    // Until it has reconnected, nothing can reach the client; on a slow machine it may be back already.
    if (!me.events.includes('reconnected'))
        check(seen().length === 3, 'nothing arrives while the transport is down');
    await within(10, reconnecting, 'reconnecting');
    await within(20, reconnected, 'reconnected');
    for (let seq = 7; seq <= 9; ++seq)
        await broadcast(peer, room, seq, peerId);
    await within(10, until(9), 'every broadcast');
    await new Promise((resolve) => setTimeout(resolve, 300)); // a duplicate would arrive by now
    observed.sequence = seen();
    check(JSON.stringify(observed.sequence) === JSON.stringify([1, 2, 3, 4, 5, 6, 7, 8, 9]),
        'every broadcast arrives once, in order, across the reconnect');
    me.connection.stop();
    peer.connection.stop();
}

const scenarios = { rooms, reconnect };
(async () => {
    if (!scenarios[scenario])
        throw new Error('unknown scenario ' + scenario);
    await within(60, scenarios[scenario](), 'the scenario');
})().then(() => {
    observed.ok = true;
    console.log(JSON.stringify(observed));
    window.close();
    process.exit(0);
}, (error) => {
    observed.ok = false;
    observed.error = String(error && error.stack || error);
    console.log(JSON.stringify(observed));
    window.close();
    process.exit(1);
});
