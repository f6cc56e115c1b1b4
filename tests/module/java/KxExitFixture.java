// Java side of the process-exit tests: JVM threads that stay busy while the
// host exits, and an exit that comes from a thread of the JVM's own. Java 8,
// without lambdas, so that every JVM the tests run on takes it.
public final class KxExitFixture {
  private static volatile byte[] sink;

  private KxExitFixture() {}

  // A non-daemon thread that allocates until the process ends, so that the
  // JVM collects (and prints, with -Xlog:gc) while the host goes down.
  public static void startChurn() {
    Thread churn = new Thread(new Runnable() {
      @Override public void run() {
        while (true) {
          sink = new byte[64 * 1024];
        }
      }
    }, "kx-churn");
    churn.start();
  }

  // System.exit from a Java thread after a short delay.
  public static void exitLater(final int code, final long delayMillis) {
    Thread exiter = new Thread(new Runnable() {
      @Override public void run() {
        try {
          Thread.sleep(delayMillis);
        } catch (InterruptedException ignored) {
          Thread.currentThread().interrupt();
        }
        System.exit(code);
      }
    }, "kx-exiter");
    exiter.start();
  }
}
