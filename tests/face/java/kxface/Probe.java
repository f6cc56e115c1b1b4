package kxface;

import java.util.ArrayList;
import java.util.List;

// The Java side of the face tests. The echoes return what they received and
// record it in "seen" as Java prints it, so that both directions are checked
// by Java's own view of the value.
public class Probe {
    public static String seen = "";
    public static int runs;
    public int value;

    public Probe() {}
    public Probe(int value) { this.value = value; }
    public Probe(String text) { this.value = text.length(); }
    public Probe(boolean fail) {
        if (fail) throw new IllegalArgumentException("the constructor refused");
    }

    // ---- every primitive type and text, static and instance ----
    public static boolean sZ(boolean v) { seen = String.valueOf(v); return v; }
    public static byte sB(byte v) { seen = String.valueOf(v); return v; }
    public static char sC(char v) { seen = Integer.toHexString(v); return v; }
    public static short sS(short v) { seen = String.valueOf(v); return v; }
    public static int sI(int v) { seen = String.valueOf(v); return v; }
    public static long sJ(long v) { seen = String.valueOf(v); return v; }
    public static float sF(float v) { seen = String.valueOf(v); return v; }
    public static double sD(double v) { seen = String.valueOf(v); return v; }
    public static String sText(String v) { seen = String.valueOf(v); return v; }

    public boolean iZ(boolean v) { seen = String.valueOf(v); return v; }
    public byte iB(byte v) { seen = String.valueOf(v); return v; }
    public char iC(char v) { seen = Integer.toHexString(v); return v; }
    public short iS(short v) { seen = String.valueOf(v); return v; }
    public int iI(int v) { seen = String.valueOf(v); return v; }
    public long iJ(long v) { seen = String.valueOf(v); return v; }
    public float iF(float v) { seen = String.valueOf(v); return v; }
    public double iD(double v) { seen = String.valueOf(v); return v; }
    public String iText(String v) { seen = String.valueOf(v); return v; }

    public static boolean fsZ;
    public static byte fsB;
    public static char fsC;
    public static short fsS;
    public static int fsI;
    public static long fsJ;
    public static float fsF;
    public static double fsD;
    public static String fsText;
    public boolean fiZ;
    public byte fiB;
    public char fiC;
    public short fiS;
    public int fiI;
    public long fiJ;
    public float fiF;
    public double fiD;
    public String fiText;

    // A field as Java prints it (chars in hex, as the echoes record them).
    public static String showStatic(String name) throws Exception {
        return show(Probe.class.getField(name).get(null));
    }
    public String show(String name) throws Exception {
        return show(Probe.class.getField(name).get(this));
    }
    private static String show(Object value) {
        return value instanceof Character ? Integer.toHexString((Character) value)
                                          : String.valueOf(value);
    }

    public static void sRun() { runs++; }
    public void iRun() { runs++; }
    public static int sSum(int a, long b, double c, String d, boolean e, char f, short g, byte h,
                           float i) {
        seen = a + " " + b + " " + c + " " + d + " " + e + " " + Integer.toHexString(f) + " " + g
            + " " + h + " " + i;
        return a + (int) b;
    }
    public static String sSumText(int a, long b, double c, String d, boolean e, char f, short g,
                                  byte h, float i) {
        sSum(a, b, c, d, e, f, g, h, i);
        return seen;
    }
    public int iSum(int a, long b, double c, String d, boolean e, char f, short g, byte h,
                    float i) {
        return sSum(a, b, c, d, e, f, g, h, i);
    }

    // ---- text ----
    // The UTF-16 code units of s in hex, "0061 d83d de00"; "null" for null.
    public static String units(String s) {
        if (s == null) return "null";
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < s.length(); i++) {
            if (i > 0) out.append(' ');
            out.append(String.format("%04x", (int) s.charAt(i)));
        }
        return out.toString();
    }
    // The string of those code units.
    public static String fromUnits(String hex) {
        StringBuilder out = new StringBuilder();
        for (String unit : hex.trim().split(" ")) {
            if (!unit.isEmpty()) out.append((char) Integer.parseInt(unit, 16));
        }
        return out.toString();
    }
    public static String nothing() { return null; }
    public static String repeat(String s, int times) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < times; i++) text.append(s);
        return text.toString();
    }

    // ---- byte arrays ----
    public static byte[] sBytes(byte[] b) { seen = shortHex(b); return b; }
    public byte[] iBytes(byte[] b) { seen = shortHex(b); return b; }
    public static byte[] noBytes() { return null; }
    public static byte[] fsBytes;
    private static String shortHex(byte[] b) {
        return b != null && b.length > 64 ? "length " + b.length : hex(b);
    }
    public static String hex(byte[] b) {
        if (b == null) return "null";
        StringBuilder out = new StringBuilder();
        for (byte each : b) out.append(String.format("%02x", each & 0xff));
        return out.toString();
    }

    // ---- arrays ----
    public static String[] sTexts(String[] v) { seen = String.valueOf(v.length); return v; }
    public static String[] nullInside() { return new String[] {"a", null}; }
    public static int[] noInts() { return null; }
    public static int[] fsInts;
    public static int[] countUp(int n) {
        int[] out = new int[n];
        for (int i = 0; i < n; i++) out[i] = i;
        return out;
    }
    public static long sum(int[] v) {
        long total = 0;
        for (int each : v) total += each;
        return total;
    }
    public static String sizes(List<?>[] lists) {
        StringBuilder out = new StringBuilder();
        for (List<?> each : lists) out.append(each == null ? "null" : String.valueOf(each.size())).append(' ');
        return out.toString().trim();
    }

    // ---- native methods, registered by the test from C++ ----
    public static native int nAdd(int a, int b);
    public native String nShout(String text);
    public static native long nSum(int[] values);
    public static native String[] nWords(String text);
    public static native double[] nScale(double[] values, double factor);
    public static native char nNext(char c);
    public static native void nFail(int kind);
    public static String callFail(int kind) {
        try {
            nFail(kind);
            return "none";
        } catch (Throwable t) {
            return t.toString();
        }
    }

    // ---- native methods that take and make objects ----
    public static native StringBuilder nAppend(StringBuilder b, String s);
    public static native String nDescribe(Object o);
    public static native Object nSame(Object o);
    public static native String nClassName(Class<?> c);
    public static native void nKeep(Object o);
    public static native String nUseKept();
    public static String callUseKept() {
        try {
            return nUseKept();
        } catch (Throwable t) {
            return t.toString();
        }
    }
    // nAppend and nDescribe, calls times on each of threads threads that Java
    // starts; the sum of the lengths, or the first failure's text.
    public static String objectNativesOnJavaThreads(int threads, final int calls) throws InterruptedException {
        final long[] total = {0};
        final String[] failure = {null};
        Thread[] all = new Thread[threads];
        for (int t = 0; t < threads; t++) {
            all[t] = new Thread(new Runnable() {
                @Override public void run() {
                    try {
                        long sum = 0;
                        for (int i = 0; i < calls; i++) {
                            sum += nAppend(new StringBuilder("ab"), "c").length();
                            sum += nDescribe(i).length();
                        }
                        synchronized (total) { total[0] += sum; }
                    } catch (Throwable e) {
                        synchronized (total) { if (failure[0] == null) failure[0] = e.toString(); }
                    }
                }
            });
            all[t].start();
        }
        for (Thread t : all) t.join();
        return failure[0] != null ? failure[0] : String.valueOf(total[0]);
    }

    // ---- objects and explicit signatures ----
    public static String which(Object o) { return "Object"; }
    public static String which(String s) { return "String"; }
    public static String kind(Object o) { return o == null ? "null" : o.getClass().getName(); }
    public static String numberKind(Number n) { return kind(n); }
    public static String listKind(int i, List<?> l) { return kind(l); }
    public static Object make() { return new StringBuilder("made"); }
    public static Object none() { return null; }
    public Probe self() { return this; }
    public static int valueOf(Probe p) { return p.value; }
    public static Probe withValue(int v) { return new Probe(v); }
    public static List<String> fsList = new ArrayList<>(java.util.Arrays.asList("x", "y"));
    public Object fiObject;

    // ---- exceptions: the same exception through different routes ----
    public static int sThrowInt(String m) { throw new IllegalStateException(m); }
    public static long sThrowLong(String m) { throw new IllegalStateException(m); }
    public static String sThrowText(String m) { throw new IllegalStateException(m); }
    public static Object sThrowObject(String m) { throw new IllegalStateException(m); }
    public static void sThrowVoid(String m) { throw new IllegalStateException(m); }
    public int iThrowInt(String m) { throw new IllegalStateException(m); }
    public char iThrowChar(String m) { throw new IllegalStateException(m); }

    // An exception whose toString fails: kind 0 throws, 1 returns null.
    public static final class BadText extends RuntimeException {
        private final int kind;
        BadText(int kind) { this.kind = kind; }
        @Override public String toString() {
            if (kind == 0) throw new IllegalStateException("toString refused");
            return null;
        }
    }
    public static int sBadInt(int kind) { throw new BadText(kind); }
    public static Object sBadObject(int kind) { throw new BadText(kind); }
}
