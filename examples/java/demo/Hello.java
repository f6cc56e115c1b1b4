package demo;

/** The bundled example that scripts/demo runs through kxhost. */
public final class Hello {
  private Hello() {}

  public static void main(String[] args) {
    String who = args.length == 0 ? "world" : String.join(" ", args);
    System.out.println("Hello, " + who + ", from Java " + System.getProperty("java.version")
        + " inside " + ProcessHandle.current().info().command().orElse("this process") + ".");
  }

  /** For "kxhost call demo.Hello greet (Ljava/lang/String;)Ljava/lang/String; ...". */
  public static String greet(String who) {
    return "Hello, " + who + "!";
  }
}
